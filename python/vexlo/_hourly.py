"""Extraterrestrial radiation of hours and shorter periods."""

import numpy as np

from . import _checks as check
from . import _core
from ._days import converted
from ._errors import PolarError


def hourly(latitudes, longitudes, times, *, minutes=60, polar="clip", declination="cooper",
           units="MJ", utc_offset=0, jobs=None):
    """Extraterrestrial radiation of hours, or of shorter periods (FAO-56 eqs. 28-33).

    Each period starts at one of ``times`` (instants, UTC where no offset is
    given) and lasts ``minutes``. Its midpoint's solar time angle comes from
    the time, the longitude and the equation of time; its ends are clipped
    to the day's sunrise and sunset, so a period in the night gives 0. The
    day (J, and with it the distance, the declination and the sunset hour
    angle of the daily quantities) is the date of the period's midpoint on
    the periods' clock: UTC, or with ``utc_offset`` a standard clock that
    far ahead of UTC. The values are those of ``vexlo-table --hourly`` with
    the matching options, bit for bit, for the periods it writes: those of
    a day start at its midnight on the clock (with ``utc_offset="+05:45"``,
    the hour from 18:15 UTC is 00:00 to 01:00 of the next day).

    Parameters
    ----------
    latitudes : float or array_like
        Degrees, north positive, in [-90, 90]: a scalar, or a 1-D array of
        stations. Rounded to binary32 as ``grid`` does (a binary64 value is
        rounded once, which is not always vexlo-table's reading of the same
        digits; a negative zero stays negative: see ``year``).
    longitudes : float or array_like
        Degrees, east positive, in [-180, 180]: a scalar, or a 1-D array of
        the stations' (as long as ``latitudes`` when both are arrays).
    times : array_like
        1-D, the periods' starts as instants: anything numpy turns into
        ``datetime64`` (ISO strings, datetime64 arrays, a pandas
        DatetimeIndex), naive ones in UTC, on whole minutes, in years 1 to
        9999 on the periods' clock. The times of a time-zone-aware index (or
        datetimes with a tzinfo, or ISO strings with a UTC offset such as
        ``"2024-01-01T09:00+09:00"``) are the instants they name: that one
        is 00:00 UTC. Timedeltas are refused.
    minutes : int
        The periods' length, 1 to 1440, dividing 1440 (60, 30, 15, ...), as
        vexlo-table's ``--period``.
    polar : {"clip", "nan", "stop"}
        A day without sunrise or sunset: clipped (0 or all day), NaN, or
        ``PolarError`` for the first station that has one, as vexlo-table's
        ``--polar``.
    declination : {"cooper", "fao56"}
        Cooper's form (vexlo's) or FAO-56 eq. 24, as ``--declination``.
    units : {"MJ", "W", "mm"}
        The unit of ``ra``, as ``--units``: MJ m-2 over the period, the
        period's mean flux in W m-2 (ra x 1e6 / (60 minutes)) or its
        equivalent evaporation in mm (ra x 0.408), converted in binary64
        from the binary32 ra and rounded once to binary32.
    utc_offset : int or str
        The periods' clock, as ``--utc-offset``: the minutes it is ahead of
        UTC, or a str "+HH:MM", "-HH:MM" or "Z"; from -14:00 to +14:00 (-840
        to 840). A fixed offset: there is no daylight saving time.
    jobs : int or None
        The most threads; None for the number of processors. A call takes
        fewer where its work does not repay them (one for a small call).

    Returns
    -------
    dict of numpy.ndarray
        ``time`` (datetime64[m], the starts as UTC instants), ``doy`` (int32,
        the day of the year of each midpoint's date on the clock), and
        float32 ``ra`` (in the units asked for),
        ``omega`` (the midpoint's solar time angle, rad), ``omega1`` and
        ``omega2`` (the clipped ends, rad), each of shape (len(times),) for
        scalar coordinates and (n, len(times)) for n stations.

    Raises
    ------
    PolarError
        Under ``polar="stop"``; ``index`` names the station (None for
        scalars).
    ValueError
        For a coordinate out of range or not finite, arrays of different
        lengths or more than one dimension, an invalid time, NaT, a time
        off the whole minute or outside years 1 to 9999, a length that
        does not divide a day, jobs < 1, an unknown policy, declination or
        unit, or an offset beyond 14:00 or not written +HH:MM.
    TypeError
        For coordinates that are not real numbers, times that are not
        times, or a policy, declination, unit, length, offset or jobs of
        the wrong type.

    Example: ``vexlo.hourly(16.22, -16.25, ["2024-10-01T14:00"])["ra"]``
    is about 4.17 MJ m-2 for that hour.
    """
    lat, lat_scalar = check.coordinates(latitudes, "latitudes", 90, "either")
    lon, lon_scalar = check.coordinates(longitudes, "longitudes", 180, "either")
    if not lat_scalar and not lon_scalar and len(lat) != len(lon):
        raise ValueError(
            f"latitudes and longitudes must be of one length, not {len(lat)} and {len(lon)}"
        )
    stations = len(lon) if lat_scalar else len(lat)  # a scalar broadcasts to the stations
    lat = np.ascontiguousarray(np.broadcast_to(lat, (stations,)), dtype=np.float32)
    lon = np.ascontiguousarray(np.broadcast_to(lon, (stations,)), dtype=np.float32)
    offset = check.utc_offset(utc_offset)
    starts = check.times(times, offset)
    length = check.minutes(minutes)
    policy = check.policy(polar)
    form = check.declination(declination)
    unit = check.units(units)
    threads = check.jobs(jobs)
    columns, stopped, day, no_sunrise = _core.hourly(
        lat, lon, starts.view(np.int64), length, policy, form, offset, threads
    )
    one = lat_scalar and lon_scalar
    if stopped is not None:
        raise PolarError(lat[stopped], day, not no_sunrise, None if one else stopped)
    columns["ra"] = converted(columns["ra"], unit, 60 * length)
    result = {"time": starts, "doy": columns["doy"]}
    for key in ("ra", "omega", "omega1", "omega2"):
        result[key] = columns[key][0] if one else columns[key]
    return result
