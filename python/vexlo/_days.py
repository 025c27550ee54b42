"""The 365-day year of one latitude or many, and the quantities on calendar dates."""

import numpy as np

from . import _checks as check
from . import _core
from ._errors import PolarError

#: The keys of a year or a grid, in the order of the report's columns.
KEYS = ("doy",) + tuple(key for key, _, _ in _core.QUANTITIES)

#: The quantities of a series or a dataset, in the order of the report's columns.
QUANTITIES = KEYS[1:]

#: The number of days in a year (the length of each array, or of each row).
DAYS_IN_YEAR: int = _core.DAYS_IN_YEAR


@check.by_position_too("polar")
def year(latitude, *, polar="clip", declination="cooper", units="MJ"):
    """The 365 days at one latitude.

    Parameters
    ----------
    latitude : float
        Degrees, north positive: a real number, a numpy scalar or a 0-d
        array. A ``numpy.float32`` is taken as it is; a Python float (a
        binary64 number) is rounded once to the nearest binary32, an int
        likewise. That is not always the binary32 that vexlo-table reads
        from the same digits, since the float was rounded from them first:
        for about 2 in 10,000 random latitudes the two differ by one unit
        in the last place: ``vexlo.year(1.0000000597)`` computes at
        0x3f800001 (1.0000001), ``vexlo-table 1.0000000597`` at 1.0, as its
        reader keeps 10 significant digits. The ``latitude`` column of
        vexlo-table is the binary32 it read, and ``numpy.float32`` of that
        text is the same value. A negative zero stays negative (the reader
        makes ``-0`` +0). The binary32 value must lie in [-90, 90] (so
        90.000001 is taken as 90).
    polar : {"clip", "nan", "stop"}
        What a day without sunrise or sunset gets (see the module's help),
        as vexlo-table's ``--polar``.
    declination : {"cooper", "fao56"}
        Cooper's form (the report's) or FAO-56 eq. 24, as vexlo-table's
        ``--declination``.
    units : {"MJ", "W", "mm"}
        The unit of ``ra``, as vexlo-table's ``--units``: MJ m-2 day-1, W m-2
        (ra x 1e6 / 86400) or the equivalent evaporation in mm day-1
        (ra x 0.408), converted in binary64 from the binary32 ra and rounded
        once to binary32.

    Returns
    -------
    dict of numpy.ndarray
        The keys of ``KEYS``, each an array of 365 values, day 1 first:
        ``doy`` int32, the others float32 (ra in the units asked for, MJ
        m-2 day-1 by default, delta and omega in rad, h and sumh in h, p in
        %).

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first day without sunrise or sunset.
    ValueError
        For a latitude outside [-90, 90] or not finite, or an unknown policy,
        declination or unit.
    TypeError
        For a latitude that is not a real number, or a policy, declination
        or unit not a str.

    Example: ``vexlo.year(45.0)["ra"][0]`` is 10.725852 (MJ m-2 day-1).
    """
    if type(units) is str and units == "MJ":
        # The common call, checked and computed at once in _core; None for
        # any other (a stop among them), checked below.
        columns = _core.plain_year(latitude, polar, declination)
        if columns is not None:
            return columns
    unit = check.units(units)
    if type(latitude) is float and -90.0 <= latitude <= 90.0 and type(polar) is str \
            and polar in check.POLICIES and type(declination) is str \
            and declination in check.DECLINATIONS:
        # The common call, checked at once: its binary32 value lies in range
        # too, and _core rounds the float to it as single_latitude does.
        columns, day, no_sunset = _core.year(latitude, polar, declination)
    else:
        columns, day, no_sunset = _core.year(_year_latitude(latitude), check.policy(polar),
                                             check.declination(declination))
    if day:
        raise PolarError(_year_latitude(latitude), day, no_sunset)
    if unit != "MJ":
        ra = columns["ra"]  # a view into the year's one block, converted in place
        ra[...] = converted(ra, unit)
    return columns


def _year_latitude(latitude):
    if type(latitude) is float:
        return check.single_latitude(latitude)
    return check.coordinates(latitude, "latitudes", 90, "scalar")[0][0]


@check.by_position_too("polar", "jobs")
def grid(latitudes, *, polar="clip", declination="cooper", units="MJ", jobs=None):
    """The 365 days at each of many latitudes, computed in parallel.

    The computation runs without holding the GIL, in pieces of at most a
    few hundred microseconds, on the calling thread and on as many helper
    threads as the work repays (a small call has none; the helpers are kept
    for later calls); a signal (Ctrl-C) stops it within a few hundredths
    of a second, and its exception (KeyboardInterrupt) propagates, as for
    ``series``, ``dataset`` and ``hourly``.

    Parameters
    ----------
    latitudes : array_like
        One-dimensional, degrees, north positive. Values of a float32 array
        are taken as they are; others (binary64 floats, ints) are rounded
        once to the nearest binary32, which for about 2 in 10,000 random
        values is not what vexlo-table reads from the same digits (see
        ``year``); a negative zero stays negative. Each binary32 value must
        lie in [-90, 90] (so ``np.arange(-90, 90.005, 0.01)``, whose last
        value is a little above 90, is fine).
    polar : {"clip", "nan", "stop"}
        What a day without sunrise or sunset gets (see the module's help).
    declination, units
        As for ``year``.
    jobs : int or None
        The most threads; None for the number of processors. A call takes
        fewer where its work does not repay them (one for a small call).

    Returns
    -------
    dict of numpy.ndarray
        The keys of ``KEYS``, each a (len(latitudes), 365) array: row i
        holds ``year(latitudes[i], ...)[key]`` with the same options. ``doy``
        int32, the others float32 (ra in the units asked for, MJ m-2 day-1 by
        default, delta and omega in rad, h and sumh in h, p in %).

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first latitude in the order given
        that has a day without sunrise or sunset; it names its index.
    ValueError
        For a latitude outside [-90, 90] or not finite, latitudes that are
        not one-dimensional, jobs < 1, or an unknown policy, declination or
        unit.
    TypeError
        For latitudes that are not real numbers, a policy, declination or
        unit not a str, or jobs not an int.

    Example: ``vexlo.grid(np.arange(-60, 61, 0.5))["h"].shape`` is (241, 365).
    """
    values, _ = check.coordinates(latitudes, "latitudes", 90, "array")
    policy = check.policy(polar)
    form = check.declination(declination)
    unit = check.units(units)
    threads = check.jobs(jobs)
    columns, stopped, day, no_sunset = _core.compute(values, policy, form, threads)
    if stopped is not None:
        raise PolarError(values[stopped], day, no_sunset, stopped)
    columns["ra"] = converted(columns["ra"], unit)
    return columns


def series(latitudes, dates, *, polar="clip", declination="cooper", units="MJ", jobs=None):
    """The quantities at one latitude or many on the given calendar dates.

    Parameters
    ----------
    latitudes : float or array_like
        One latitude, or a one-dimensional array of n latitudes (degrees,
        north positive), taken as ``year`` and ``grid`` take them.
    dates : array_like
        One-dimensional: anything numpy turns into ``datetime64[D]`` (ISO
        strings such as ``"2024-02-29"``, a datetime64 array, a pandas
        DatetimeIndex, datetime.date objects), years 1 to 9999, in any order.
        A time of day is dropped; the dates of a time-zone-aware index (or
        datetimes with a tzinfo, or ISO texts with a UTC offset such as
        ``"2024-01-01T00:00+09:00"``) are those its clocks show, as written:
        that one is 1 January. Timedeltas are refused.
    polar, declination, units
        As for ``year``.
    jobs : int or None
        The most threads, as for ``grid``; None for the processors.

    Returns
    -------
    dict of numpy.ndarray
        ``date`` (datetime64[D]) and ``doy`` (int32, the day of each date's
        own year), both of shape (len(dates),), and each quantity of
        ``QUANTITIES`` as float32 of shape (len(dates),) for one latitude or
        (n, len(dates)) for n (ra in the units asked for, MJ m-2 day-1 by
        default, delta and omega in rad, h and sumh in h, p in %). ``sumh``
        counts from 1 January of each date's year, ``p`` is the share of
        that whole year's daylight hours.

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first latitude (in order) with a
        date without sunrise or sunset; it names the first such date.
    ValueError
        For an invalid date or NaT, a year outside 1 to 9999, dates or
        latitudes of a shape that does not fit, a latitude outside
        [-90, 90], or an unknown policy, declination or unit.
    TypeError
        For dates that are not dates (numbers or timedeltas, say), latitudes
        that are not real numbers, or a policy, declination or unit that is
        not a str.

    Example: ``vexlo.series(45.0, ["2024-02-29"])["doy"]`` is ``array([60])``.
    """
    values, one = check.coordinates(latitudes, "latitudes", 90, "either")
    days, years, doys = check.dates(dates)
    policy = check.policy(polar)
    form = check.declination(declination)
    unit = check.units(units)
    threads = check.jobs(jobs)
    columns = compute_days(values, years, doys, policy, form, threads, in_grid=not one, dated=True)
    columns["ra"] = converted(columns["ra"], unit)
    result = {"date": days, "doy": doys}
    for key in QUANTITIES:
        result[key] = columns[key][0] if one else columns[key]
    return result


def compute_days(latitudes, years, doys, policy, form, threads, in_grid, dated, index_of=None):
    """The columns of checked latitudes on checked days; PolarError names the
    first latitude that stops (its index_of(i) in a grid, None for one) and,
    for dated days, its date."""
    columns, stopped, position, no_sunset = _core.compute_days(latitudes, years, doys, policy,
                                                               form, threads)
    if stopped is not None:
        index = (index_of(stopped) if index_of else stopped) if in_grid else None
        date = None
        if dated:
            date = np.datetime64(f"{int(years[position]):04d}-01-01") + int(doys[position] - 1)
        raise PolarError(latitudes[stopped], doys[position], no_sunset, index, date)
    return columns


def converted(ra, units, seconds=86400):
    """ra (MJ m-2 over `seconds`) in the units, as vexlo-table converts it:
    the flux in W m-2 (ra x 1e6 / seconds) or the equivalent evaporation in
    mm (ra x 0.408), in binary64 from the binary32 value, rounded once."""
    if units == "MJ":
        return ra
    wide = ra.astype(np.float64)
    return (wide * 1e6 / seconds if units == "W" else wide * 0.408).astype(np.float32)
