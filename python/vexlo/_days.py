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
def year(latitude, *, polar="clip"):
    """The 365 days at one latitude.

    Parameters
    ----------
    latitude : float
        Degrees, north positive: a real number, a numpy scalar or a 0-d
        array. A Python float (or int) is rounded to
        binary32 first, as a typed latitude would be; a ``numpy.float32`` is
        taken as it is. The binary32 value must lie in [-90, 90] (so
        90.000001 is taken as 90).
    polar : {"clip", "nan", "stop"}
        What a day without sunrise or sunset gets (see the module's help).

    Returns
    -------
    dict of numpy.ndarray
        The keys of ``KEYS``, each an array of 365 values, day 1 first:
        ``doy`` int32, the others float32 (ra in MJ m-2 day-1, delta and
        omega in rad, h and sumh in h, p in %).

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first day without sunrise or sunset.
    ValueError
        For a latitude outside [-90, 90] or not finite, or an unknown policy.
    TypeError
        For a latitude that is not a real number, or a policy not a str.

    Example: ``vexlo.year(45.0)["ra"][0]`` is 10.725852 (MJ m-2 day-1).
    """
    if type(latitude) is float and -90.0 <= latitude <= 90.0 and type(polar) is str \
            and polar in check.POLICIES:
        # The common call, checked at once: its binary32 value lies in range
        # too, and _core rounds the float to it as single_latitude does.
        columns, day, no_sunset = _core.year(latitude, polar)
    else:
        columns, day, no_sunset = _core.year(_year_latitude(latitude), check.policy(polar))
    if day:
        raise PolarError(_year_latitude(latitude), day, no_sunset)
    return columns


def _year_latitude(latitude):
    if type(latitude) is float:
        return check.single_latitude(latitude)
    return check.coordinates(latitude, "latitudes", 90, "scalar")[0][0]


@check.by_position_too("polar", "jobs")
def grid(latitudes, *, polar="clip", jobs=None):
    """The 365 days at each of many latitudes, computed in parallel.

    The computation runs without holding the GIL, on several threads, in
    pieces of a few milliseconds; a signal (Ctrl-C) stops it within a few
    hundredths of a second, and its exception (KeyboardInterrupt)
    propagates, as for ``series``, ``dataset`` and ``hourly``.

    Parameters
    ----------
    latitudes : array_like
        One-dimensional, degrees, north positive. Values of a float32 array
        are taken as they are; others are rounded to binary32, as a typed
        latitude would be. Each binary32 value must lie in [-90, 90] (so
        ``np.arange(-90, 90.005, 0.01)``, whose last value is a little above
        90, is fine).
    polar : {"clip", "nan", "stop"}
        What a day without sunrise or sunset gets (see the module's help).
    jobs : int or None
        The number of threads; None for the number of processors.

    Returns
    -------
    dict of numpy.ndarray
        The keys of ``KEYS``, each a (len(latitudes), 365) array: row i
        holds ``year(latitudes[i], polar=polar)[key]``. ``doy`` int32, the others
        float32 (ra in MJ m-2 day-1, delta and omega in rad, h and sumh in h,
        p in %).

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first latitude in the order given
        that has a day without sunrise or sunset; it names its index.
    ValueError
        For a latitude outside [-90, 90] or not finite, latitudes that are
        not one-dimensional, jobs < 1, or an unknown policy.
    TypeError
        For latitudes that are not real numbers, a policy not a str, or jobs
        not an int.

    Example: ``vexlo.grid(np.arange(-60, 61, 0.5))["h"].shape`` is (241, 365).
    """
    values, _ = check.coordinates(latitudes, "latitudes", 90, "array")
    policy = check.policy(polar)
    threads = check.jobs(jobs)
    columns, stopped, day, no_sunset = _core.compute(values, policy, threads)
    if stopped is not None:
        raise PolarError(values[stopped], day, no_sunset, stopped)
    return columns


def series(latitudes, dates, *, polar="clip", declination="cooper", jobs=None):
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
        datetimes with a tzinfo) are those its clocks show, as written.
        Timedeltas are refused.
    polar : {"clip", "nan", "stop"}
        What a day without sunrise or sunset gets (see the module's help).
    declination : {"cooper", "fao56"}
        Cooper's form (the report's) or FAO-56 eq. 24.
    jobs : int or None
        The number of threads for many latitudes; None for the processors.

    Returns
    -------
    dict of numpy.ndarray
        ``date`` (datetime64[D]) and ``doy`` (int32, the day of each date's
        own year), both of shape (len(dates),), and each quantity of
        ``QUANTITIES`` as float32 of shape (len(dates),) for one latitude or
        (n, len(dates)) for n (ra in MJ m-2 day-1, delta and omega in rad,
        h and sumh in h, p in %). ``sumh`` counts from 1 January of each
        date's year, ``p`` is the share of that whole year's daylight hours.

    Raises
    ------
    PolarError
        Under ``polar="stop"``, for the first latitude (in order) with a
        date without sunrise or sunset; it names the first such date.
    ValueError
        For an invalid date or NaT, a year outside 1 to 9999, dates or
        latitudes of a shape that does not fit, a latitude outside
        [-90, 90], or an unknown policy or declination.
    TypeError
        For dates that are not dates (numbers or timedeltas, say), latitudes
        that are not real numbers, or a policy or declination that is not a
        str.

    Example: ``vexlo.series(45.0, ["2024-02-29"])["doy"]`` is ``array([60])``.
    """
    values, one = check.coordinates(latitudes, "latitudes", 90, "either")
    days, years, doys = check.dates(dates)
    policy = check.policy(polar)
    form = check.declination(declination)
    threads = check.jobs(jobs)
    columns = compute_days(values, years, doys, policy, form, threads, in_grid=not one, dated=True)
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
