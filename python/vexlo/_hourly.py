"""Extraterrestrial radiation of hours and shorter periods."""

import numpy as np

from . import _checks as check
from . import _core
from ._errors import PolarError


def hourly(latitudes, longitudes, times, *, minutes=60, polar="clip", declination="cooper",
           jobs=None):
    """Extraterrestrial radiation of hours, or of shorter periods (FAO-56 eqs. 28-33).

    Each period starts at one of ``times`` (UTC) and lasts ``minutes``. Its
    midpoint's solar time angle comes from the time, the longitude and the
    equation of time; its ends are clipped to the day's sunrise and sunset,
    so a period in the night gives 0. The day (J, and with it the distance,
    the declination and the sunset hour angle of the daily quantities) is
    the UTC date of the period's midpoint. The values are those of
    ``vexlo-table --hourly``, bit for bit.

    Parameters
    ----------
    latitudes : float or array_like
        Degrees, north positive, in [-90, 90]: a scalar, or a 1-D array of
        stations. Rounded to binary32 as ``grid`` does.
    longitudes : float or array_like
        Degrees, east positive, in [-180, 180]: a scalar, or a 1-D array of
        the stations' (as long as ``latitudes`` when both are arrays).
    times : array_like
        1-D, the periods' starts in UTC: anything numpy turns into
        ``datetime64`` (ISO strings, datetime64 arrays, a pandas
        DatetimeIndex), on whole minutes, in years 1 to 9999. The times of a
        time-zone-aware index (or datetimes with a tzinfo) are instants,
        taken at their UTC times. Timedeltas are refused.
    minutes : int
        The periods' length, 1 to 1440, dividing 1440 (60, 30, 15, ...).
    polar : {"clip", "nan", "stop"}
        A day without sunrise or sunset: clipped (0 or all day), NaN, or
        ``PolarError`` for the first station that has one.
    declination : {"cooper", "fao56"}
        Cooper's form (vexlo's) or FAO-56 eq. 24.
    jobs : int or None
        The number of threads; None for the number of processors.

    Returns
    -------
    dict of numpy.ndarray
        ``time`` (datetime64[m], the starts), ``doy`` (int32, the day of the
        year of each midpoint), and float32 ``ra`` (MJ m-2 over the period),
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
        does not divide a day, jobs < 1, an unknown policy or declination.
    TypeError
        For coordinates that are not real numbers, times that are not
        times, or a policy, declination, length or jobs of the wrong type.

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
    starts = check.times(times)
    length = check.minutes(minutes)
    policy = check.policy(polar)
    form = check.declination(declination)
    threads = check.jobs(jobs)
    columns, stopped, day, no_sunrise = _core.hourly(
        lat, lon, starts.astype(np.int64), length, policy, form, threads
    )
    one = lat_scalar and lon_scalar
    if stopped is not None:
        raise PolarError(lat[stopped], day, not no_sunrise, None if one else stopped)
    result = {"time": starts, "doy": columns["doy"]}
    for key in ("ra", "omega", "omega1", "omega2"):
        result[key] = columns[key][0] if one else columns[key]
    return result
