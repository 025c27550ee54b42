"""Daily extraterrestrial solar radiation, as numpy arrays and xarray datasets.

The values are those of vexlo's report, bit for bit: every quantity is a
binary32 number computed from binary64 intermediates, the same on every
machine. ``year`` gives the 365-day year of one latitude, ``grid`` the years
of many, computed in parallel; ``series`` gives calendar dates (leap days
included), and ``dataset`` an ``xarray.Dataset`` with coordinates and units,
lazily over a dask-backed field of latitudes.

Each result is a dict of numpy arrays, one element per day (day 1 first):

========  ==============================================  =================
key       quantity                                        unit
========  ==============================================  =================
``doy``   day of the year, 1 to 365 (int32)
``ra``    extraterrestrial radiation                      MJ m-2 day-1
``dr``    inverse relative Earth-Sun distance
``delta`` solar declination                               rad
``a``     cosine of the sunset hour angle, -tan(phi) tan(delta)
``omega`` sunset hour angle                               rad
``h``     daylight hours                                  h
``sumh``  daylight hours of days 1 to doy                 h
``b``     geometric daily radiation factor
``p``     the day's share of the year's daylight hours    %
========  ==============================================  =================

All but ``doy`` are float32. A day with ``a`` > 1 has no sunrise (polar
night), one with ``a`` < -1 no sunset (midnight sun); ``polar`` says what
such a day gets:

- ``"clip"`` (default): omega is 0 or 3.14159, as FAO-56 does, so h is
  exactly 0 or 24, and the later quantities follow from that omega;
- ``"nan"``: omega, h, b and ra are NaN on those days, sumh from the first
  of them on, and p on every day, as in vexlo's ignore mode;
- ``"stop"``: such a day raises ``PolarError``, as vexlo's run stops there.

On every day where |a| < 1 the three give the same bits (clip takes an a
of exactly 1 or -1 as a polar day too).

Dates: the day of the year J runs from 1 (1 January) to 365, or 366 in a
leap year (29 February is day 60), and the day angles keep 365 in their
denominators, as FAO-56 does. ``sumh`` counts from 1 January of each date's
own year, and ``p`` is the share of that whole calendar year's total.
``declination`` chooses Cooper's form, the report's (``"cooper"``), or
FAO-56 eq. 24 (``"fao56"``).

Example:

>>> import vexlo
>>> print(vexlo.year(45.0)["ra"][0])
10.725852
"""

import datetime
import math
import numbers
import operator
import struct

import numpy as np

from . import _core

__version__: str = _core.__version__

#: The keys of a year or a grid, in the order of the report's columns.
KEYS = ("doy",) + tuple(key for key, _, _ in _core.QUANTITIES)

#: The number of days in a year (the length of each array, or of each row).
DAYS_IN_YEAR: int = _core.DAYS_IN_YEAR

__all__ = ["DAYS_IN_YEAR", "KEYS", "PolarError", "QUANTITIES", "__version__", "dataset", "grid",
           "hourly", "series", "year"]

_POLICIES = ("clip", "nan", "stop")
_DECLINATIONS = ("cooper", "fao56")
_UNITS = {"MJ": "MJ m-2 day-1", "W": "W m-2", "mm": "mm day-1"}
#: The quantities of a series or a dataset, in the order of the report's columns.
QUANTITIES = KEYS[1:]
# Each quantity's long name and CF unit (None for ra, whose unit is asked for).
_ATTRIBUTES = {key: (long_name, unit or None) for key, long_name, unit in _core.QUANTITIES}
_COARSE_BOUND = 180


class PolarError(ValueError):
    """A day without sunrise or sunset, under ``polar="stop"``.

    Attributes
    ----------
    latitude : float
        The latitude in degrees, as the binary32 value it was computed at.
    day : int
        The first day of the year (1 to 365) without sunrise or sunset.
    no_sunset : bool
        True for midnight sun (a < -1), False for polar night (a > 1).
    index : int or None
        The position of the latitude among those given to ``grid``,
        ``series`` or ``dataset``; None for ``year`` and one latitude.
    date : numpy.datetime64 or None
        The date of that day, for ``series`` and ``dataset`` with dates.

    Example: ``vexlo.year(75.0, polar="stop")`` raises it with day 1.
    """

    def __init__(self, latitude, day, no_sunset, index=None, date=None):
        self.latitude = float(latitude)
        self.day = int(day)
        self.no_sunset = bool(no_sunset)
        self.index = index
        self.date = None if date is None else np.datetime64(date, "D")
        what = "no sunset (midnight sun)" if no_sunset else "no sunrise (polar night)"
        when = f"day {self.day}" if date is None else f"{self.date} (day {self.day})"
        super().__init__(f"{_named(np.float32(latitude), index)}: {when} has {what}")

    def __reduce__(self):
        return type(self), (self.latitude, self.day, self.no_sunset, self.index, self.date)


def year(latitude, polar="clip"):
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
            and polar in _POLICIES:
        # The common call, checked at once: its binary32 value lies in range
        # too, and _core rounds the float to it as _single does.
        columns, day = _core.year(latitude, polar)
    else:
        columns, day = _core.year(_year_latitude(latitude), _policy(polar))
    if day:
        raise PolarError(_year_latitude(latitude), day, columns["a"][day - 1] < -1)
    return columns


def _year_latitude(latitude):
    if type(latitude) is float:
        return _single(latitude)
    return _coordinates(latitude, "latitudes", 90, "scalar")[0][0]


def grid(latitudes, polar="clip", jobs=None):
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
        holds ``year(latitudes[i], polar)[key]``. ``doy`` int32, the others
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
    values, _ = _coordinates(latitudes, "latitudes", 90, "array")
    policy = _policy(polar)
    threads = _jobs(jobs)
    return _compute(values, policy, min(threads, max(1, len(values))), in_grid=True)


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
    values, one = _coordinates(latitudes, "latitudes", 90, "either")
    days, years, doys = _dates(dates)
    policy = _policy(polar)
    form = _declination(declination)
    threads = min(_jobs(jobs), max(1, len(values)))
    columns = _compute_days(values, years, doys, policy, form, threads, in_grid=not one, dated=True)
    result = {"date": days, "doy": doys}
    for key in QUANTITIES:
        result[key] = columns[key][0] if one else columns[key]
    return result


def dataset(latitudes, dates=None, *, polar="clip", declination="cooper", units="MJ"):
    """The quantities as an ``xarray.Dataset`` with coordinates and CF units.

    Parameters
    ----------
    latitudes : float, array_like or xarray.DataArray
        A latitude or a one-dimensional array of them gives dims (lat, time)
        with a ``lat`` coordinate; an ``xarray.DataArray`` of latitudes of any
        dims (a 2-D field of a curvilinear grid, say) gives its dims plus
        time, and keeps its coordinates. A dask-backed DataArray stays lazy:
        each chunk is computed by the library when the result is computed,
        on any dask scheduler (a ``distributed`` cluster too), bit for bit
        as the eager result.
    dates : array_like or None
        As for ``series``: dim ``time`` with a ``time`` coordinate and
        ``doy`` along it. None gives the 365-day year instead: dim ``doy``,
        1 to 365.
    polar, declination
        As for ``series``.
    units : {"MJ", "W", "mm"}
        The unit of ``ra``: MJ m-2 day-1, W m-2 (ra x 1e6 / 86400) or the
        equivalent evaporation in mm day-1 (ra x 0.408), converted in
        binary64 from the binary32 ra and rounded once to binary32.

    Returns
    -------
    xarray.Dataset
        One float32 variable per quantity of ``QUANTITIES``, each with
        ``units`` and ``long_name``; the options in the attributes. (h and
        sumh are in "hours": read a written file back with
        ``xarray.open_dataset(..., decode_timedelta=False)`` to keep them
        numbers.)

    Raises
    ------
    ImportError
        Without xarray (and without dask, for a dask-backed DataArray).
    PolarError, ValueError, TypeError
        As for ``series``; for a dask-backed DataArray, a bad latitude or a
        polar day under ``polar="stop"`` is raised when it is computed, and
        names the latitude's position in the whole field (C order), as the
        eager result does.

    Example: ``vexlo.dataset(np.arange(-90, 90.1, 0.25), ["2024-01-01"]).ra.dims``
    is ``("lat", "time")``.
    """
    xr = _xarray()
    policy = _policy(polar)
    form = _declination(declination)
    unit = _unit(units)
    if dates is None:
        doys = np.arange(1, DAYS_IN_YEAR + 1, dtype=np.int32)
        years = np.full(DAYS_IN_YEAR, _COMMON_YEAR, dtype=np.int32)
        day_dim, day_coords = "doy", {"doy": ("doy", doys)}
    else:
        days, years, doys = _dates(dates)
        day_dim, day_coords = "time", {"time": ("time", days), "doy": ("time", doys)}
    options = {"years": years, "doys": doys, "polar": policy, "declination": form, "units": unit,
               "dated": dates is not None}

    if isinstance(latitudes, xr.DataArray):
        field = latitudes
        if _is_dask(field.data):
            # Each chunk gets the positions of its latitudes in the whole
            # field beside them, so that its refusals name those.
            positions = xr.DataArray(field.data.map_blocks(_field_positions, dtype=np.int64),
                                     dims=field.dims)
            outputs = xr.apply_ufunc(
                _dataset_block, field, positions, kwargs=options,
                output_core_dims=[[day_dim]] * len(QUANTITIES),
                dask="parallelized", output_dtypes=[np.float32] * len(QUANTITIES),
                dask_gufunc_kwargs={"output_sizes": {day_dim: len(doys)}})
        else:
            blocks = _dataset_block(np.asarray(field.values), **options)
            outputs = [xr.DataArray(block, dims=field.dims + (day_dim,), coords=field.coords)
                       for block in blocks]
        variables = dict(zip(QUANTITIES, outputs))
        result = xr.Dataset(variables).assign_coords(day_coords)
        if "lat" not in result.coords and "lat" not in result.dims:
            result = result.assign_coords(lat=field.variable)
    else:
        values, _ = _coordinates(latitudes, "latitudes", 90, "either")
        blocks = _dataset_block(values, **options)
        coords = {"lat": ("lat", values)}
        coords.update(day_coords)
        result = xr.Dataset({key: (("lat", day_dim), block) for key, block in zip(QUANTITIES, blocks)},
                            coords=coords)
        result["lat"].attrs.update(units="degrees_north", standard_name="latitude",
                                   long_name="latitude")
    for key in QUANTITIES:
        long_name, unit_text = _ATTRIBUTES[key]
        result[key].attrs.update(long_name=long_name, units=unit_text or _UNITS[unit])
    result["doy"].attrs.update(long_name="day of the year")
    result.attrs.update(source=f"vexlo {__version__}", polar=policy, declination=form)
    return result


def _dataset_block(latitudes, positions=None, *, years, doys, polar, declination, units, dated):
    """The quantities of a block of latitudes of any shape: a tuple of float32 arrays
    of its shape plus the days. A dask chunk of a dataset is computed here, with
    the positions of its latitudes in the whole field (C order), which its
    refusals name; without them, the block is the field."""
    latitudes = np.asarray(latitudes)
    shape = latitudes.shape + (len(doys),)
    if latitudes.size == 0:
        return tuple(np.zeros(shape, dtype=np.float32) for _ in QUANTITIES)
    index_of = None
    if positions is not None:
        flat_positions = np.asarray(positions).reshape(-1)
        index_of = lambda i: int(flat_positions[i])  # noqa: E731
    flat, _ = _coordinates(latitudes.reshape(-1), "latitudes", 90, "array", index_of)
    columns = _compute_days(flat, years, doys, polar, declination, 0, in_grid=True, dated=dated,
                            index_of=index_of)
    columns["ra"] = _converted(columns["ra"], units)
    return tuple(columns[key].reshape(shape) for key in QUANTITIES)


def _field_positions(block, block_info=None):
    """The positions (C order) in the whole field of a dask chunk's elements."""
    info = block_info[0]
    ranges = [np.arange(start, stop) for start, stop in info["array-location"]]
    return np.ravel_multi_index(np.ix_(*ranges), info["shape"]) if ranges else \
        np.zeros((), dtype=np.int64)


def _converted(ra, units):
    """ra in the unit: converted in binary64 from binary32, rounded once to binary32."""
    if units == "MJ":
        return ra
    wide = ra.astype(np.float64)
    return (wide * 1e6 / 86400 if units == "W" else wide * 0.408).astype(np.float32)


def _compute_days(latitudes, years, doys, policy, form, threads, in_grid, dated, index_of=None):
    columns, stopped, position = _core.compute_days(latitudes, years, doys, policy, form, threads)
    if stopped is not None:
        no_sunset = columns["a"][stopped, position] < -1
        index = (index_of(stopped) if index_of else stopped) if in_grid else None
        date = None
        if dated:
            date = np.datetime64(f"{int(years[position]):04d}-01-01") + int(doys[position] - 1)
        raise PolarError(latitudes[stopped], doys[position], no_sunset, index, date)
    return columns


def _compute(latitudes, policy, threads, in_grid):
    columns, stopped, day = _core.compute(latitudes, policy, threads)
    if stopped is not None:
        no_sunset = columns["a"][stopped, day - 1] < -1
        index = stopped if in_grid else None
        raise PolarError(latitudes[stopped], day, no_sunset, index)
    return columns


def _named(value, index, name="latitudes"):
    """'latitude 75.0', or 'latitudes[3] = 75.0' for one of a grid's."""
    # str() of a float or a numpy scalar is the shortest text that reads back.
    text = str(value)
    return f"{name[:-1]} {text}" if index is None else f"{name}[{index}] = {text}"


def _refusal(value, index, name="latitudes", bound=90):
    finite = isinstance(value, numbers.Integral) or math.isfinite(value)
    if not finite:
        return f"{_named(value, index, name)} is not finite"
    return f"{_named(value, index, name)} is outside [-{bound}, {bound}]"


def _coordinate(value, index=None, name="latitudes", bound=90):
    """One coordinate as binary32, checked."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        where = name[:-1] if index is None else f"{name}[{index}]"
        raise TypeError(f"{where} must be a real number, not {type(value).__name__}")
    # A first, coarse bound keeps the rounding clear of overflow; the range
    # proper holds for the binary32 value, the one computed with.
    if not -2 * bound <= value <= 2 * bound:  # also false for a NaN
        raise ValueError(_refusal(value, index, name, bound))
    single = np.float32(value)
    if not -bound <= single <= bound:
        raise ValueError(_refusal(value, index, name, bound))
    return single


def _latitude(value, index=None):
    """One latitude as binary32, checked."""
    return _coordinate(value, index)


_BINARY32 = struct.Struct("f")


def _single(value):
    """A Python float latitude as _latitude takes it, quicker: the binary32
    value, held exactly by a Python float."""
    if not -_COARSE_BOUND <= value <= _COARSE_BOUND:  # also false for a NaN
        return _latitude(value)  # for its refusal
    single = _BINARY32.unpack(_BINARY32.pack(value))[0]
    if not -90 <= single <= 90:
        return _latitude(value)
    return single


def _coordinates(values, name, bound, shapes, index_of=None):
    """Latitudes or longitudes (``name``, in [-bound, bound]) as a contiguous 1-D
    binary32 array, checked, and whether they were one value. One value is a
    real number, a numpy scalar or a 0-d array (an array of one); ``shapes``
    says what the caller takes: "scalar", "array" (1-D) or "either". A
    refusal names position i as index_of(i) (a chunk's in its field)."""
    one = name[:-1]
    if isinstance(values, np.ndarray) and values.ndim == 0:
        values = values[()]  # a 0-d array is its value
    if isinstance(values, (str, bytes)):
        kind = "a real number" if shapes == "scalar" else "an array-like of real numbers"
        raise TypeError(f"{one if shapes == 'scalar' else name} must be {kind}, "
                        f"not {type(values).__name__}")
    if np.ndim(values) == 0:
        if shapes == "array":
            raise TypeError(
                f"{name} must be a one-dimensional array-like, not {type(values).__name__}")
        return np.array([_coordinate(values, None, name, bound)], dtype=np.float32), True
    if shapes == "scalar":
        raise TypeError(f"{one} must be a real number, not {type(values).__name__}")
    index_of = index_of or (lambda i: i)
    array = np.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, not of shape {array.shape}")
    if array.dtype == object:
        singles = [_coordinate(v, index_of(i), name, bound) for i, v in enumerate(array)]
        return np.array(singles, dtype=np.float32), False
    if array.dtype.kind not in "fiu":
        raise TypeError(f"{name} must be real numbers, not {array.dtype}")
    with np.errstate(over="ignore", invalid="ignore"):
        singles = np.ascontiguousarray(array, dtype=np.float32)
        outside = ~((singles >= -bound) & (singles <= bound))  # a NaN is outside too
    if outside.any():
        i = int(np.argmax(outside))
        raise ValueError(_refusal(array[i], index_of(i), name, bound))
    return singles, False


def _choice(value, name, choices):
    """A str that must be one of the choices, checked."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if value not in choices:
        quoted = [f'"{choice}"' for choice in choices]
        listed = ", ".join(quoted[:-1]) + " or " + quoted[-1]
        raise ValueError(f"{name} must be {listed}, not {value!r}")
    return value


def _policy(polar):
    return _choice(polar, "polar", _POLICIES)


# The year a dataset without dates is computed for: a common year is the
# 365-day year, bit for bit.
_COMMON_YEAR = 2023


def _is_dask(data):
    return type(data).__module__.split(".")[0] == "dask"


def _xarray():
    try:
        import xarray
    except ImportError as error:
        raise ImportError(
            "vexlo.dataset needs xarray (apt-get install python3-xarray, or pip install xarray); "
            "a dask-backed field needs dask too") from error
    return xarray


def _dates(dates):
    """The dates as datetime64[D] with their years and days of the year (int32), checked."""
    if isinstance(dates, (str, bytes)):
        raise ValueError("dates must be one-dimensional: a list or an array of dates, not one str")
    not_dates = "dates must be dates (datetime64, ISO strings, a DatetimeIndex), not"
    # The dates of a time zone are those its clocks show.
    dates = _without_zone(dates, utc=False)
    try:
        given = _objects_without_zone(np.asarray(dates), not_dates, utc=False)
    except (TypeError, ValueError) as error:
        if isinstance(error, TypeError) and str(error).startswith(not_dates):
            raise
        raise ValueError(f"dates could not be read as dates: {error}") from None
    if given.size == 0:
        given = given.astype("datetime64[D]")
    if given.dtype.kind in "biufcm":
        raise TypeError(f"{not_dates} {given.dtype}")
    if given.ndim != 1:
        raise ValueError(f"dates must be one-dimensional, not of shape {given.shape}")
    try:
        days = given.astype("datetime64[D]")
    except (TypeError, ValueError) as error:
        raise ValueError(f"dates could not be read as dates: {error}") from None
    missing = np.isnat(days)
    if missing.any():
        raise ValueError(f"dates[{int(np.argmax(missing))}] is NaT, not a date")
    year_starts = days.astype("datetime64[Y]")
    years = year_starts.astype(np.int64) + 1970
    outside = (years < 1) | (years > 9999)
    if outside.any():
        i = int(np.argmax(outside))
        raise ValueError(f"dates[{i}] = {days[i]} is not in the years 1 to 9999")
    doys = (days - year_starts.astype("datetime64[D]")).astype(np.int64) + 1
    return days, years.astype(np.int32), doys.astype(np.int32)


def _without_zone(values, utc):
    """A time-zone-aware pandas index or Series (or Timestamp) as naive times:
    the UTC instants (utc) or the times its clocks show; anything else as it is."""
    if isinstance(values, (str, bytes)):
        return values
    holder = values
    if getattr(values, "tz", None) is None:
        try:
            holder = values.dt  # a pandas Series
        except (AttributeError, TypeError):  # no accessor, or none for this dtype
            return values
    if getattr(holder, "tz", None) is None:
        return values
    return holder.tz_convert(None) if utc else holder.tz_localize(None)


def _objects_without_zone(array, not_times, utc):
    """An array of objects with datetimes of a time zone made naive, as
    _without_zone does; a timedelta among them is refused (TypeError)."""
    if array.dtype != object:
        return array

    def naive(value):
        if isinstance(value, (datetime.timedelta, np.timedelta64)):
            raise TypeError(f"{not_times} {type(value).__name__}")
        if isinstance(value, datetime.datetime) and value.tzinfo is not None:
            if utc:
                value = value.astimezone(datetime.timezone.utc)
            return value.replace(tzinfo=None)
        return value

    flat = [naive(value) for value in array.reshape(-1)]
    result = np.empty(array.shape, dtype=object)
    result.reshape(-1)[:] = flat
    return result


def _declination(declination):
    return _choice(declination, "declination", _DECLINATIONS)


def _unit(units):
    return _choice(units, "units", tuple(_UNITS))


def _whole(value, name, kind):
    """An int (not a bool) as operator.index gives it, checked."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be {kind}, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be {kind}, not {type(value).__name__}") from None


def _jobs(jobs):
    if jobs is None:
        return 0  # the number of processors
    count = _whole(jobs, "jobs", "an int or None")
    if count < 1:
        raise ValueError(f"jobs must be at least 1, not {count}")
    return count


# --- Hours and shorter periods -------------------------------------------

_MINUTES_PER_DAY = 1440
# 0001-01-01T00:00 and 10000-01-01T00:00, in minutes since 1970-01-01T00:00.
_FIRST_MINUTE = np.datetime64("0001-01-01T00:00", "m").astype(np.int64)
_END_MINUTE = np.datetime64("10000-01-01T00:00", "m").astype(np.int64)


def hourly(latitudes, longitudes, times, *, minutes=60, polar="clip", declination="cooper"):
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
        does not divide a day, an unknown policy or declination.
    TypeError
        For coordinates that are not real numbers, times that are not
        times, or a policy, declination or length of the wrong type.

    Example: ``vexlo.hourly(16.22, -16.25, ["2024-10-01T14:00"])["ra"]``
    is about 4.17 MJ m-2 for that hour.
    """
    lat, lat_scalar = _coordinates(latitudes, "latitudes", 90, "either")
    lon, lon_scalar = _coordinates(longitudes, "longitudes", 180, "either")
    if not lat_scalar and not lon_scalar and len(lat) != len(lon):
        raise ValueError(
            f"latitudes and longitudes must be of one length, not {len(lat)} and {len(lon)}"
        )
    stations = len(lon) if lat_scalar else len(lat)  # a scalar broadcasts to the stations
    lat = np.ascontiguousarray(np.broadcast_to(lat, (stations,)), dtype=np.float32)
    lon = np.ascontiguousarray(np.broadcast_to(lon, (stations,)), dtype=np.float32)
    starts = _hourly_times(times)
    length = _hourly_minutes(minutes)
    policy = _policy(polar)
    form = _declination(declination)
    columns, stopped, day, no_sunrise = _core.hourly(
        lat, lon, starts.astype(np.int64), length, policy, form
    )
    if stopped is not None:
        index = None if (lat_scalar and lon_scalar) else stopped
        raise PolarError(lat[stopped], day, not no_sunrise, index)
    result = {"time": starts, "doy": columns["doy"]}
    for key in ("ra", "omega", "omega1", "omega2"):
        result[key] = columns[key][0] if (lat_scalar and lon_scalar) else columns[key]
    return result


def _hourly_times(times):
    """The starts as a 1-D datetime64[m] array, checked."""
    if isinstance(times, (str, bytes)):
        times = [times]  # one ISO time
    # The times of a time zone are instants: their UTC times.
    times = _without_zone(times, utc=True)
    try:
        array = _objects_without_zone(np.asarray(times), "times must be datetimes, not", utc=True)
        if array.dtype.kind != "M":
            if array.dtype.kind not in "UO" and array.size:
                raise TypeError(f"times must be datetimes, not {array.dtype}")
            # The unit numpy finds in the texts, so that seconds are not cut off.
            array = np.array(array.tolist(), dtype="datetime64") if array.size else \
                array.astype("datetime64[m]")
    except (ValueError, OverflowError) as error:
        raise ValueError(f"times: not a valid time ({error})") from None
    if array.ndim != 1:
        raise ValueError(f"times must be one-dimensional, not of shape {array.shape}")
    if np.isnat(array).any():
        raise ValueError(f"times[{int(np.argmax(np.isnat(array)))}] is NaT")
    in_minutes = array.astype("datetime64[m]")
    off = in_minutes != array
    if off.any():
        i = int(np.argmax(off))
        raise ValueError(f"times[{i}] = {array[i]} is not on a whole minute")
    count = in_minutes.astype(np.int64)
    outside = (count < _FIRST_MINUTE) | (count >= _END_MINUTE)
    if outside.any():
        i = int(np.argmax(outside))
        raise ValueError(f"times[{i}] = {in_minutes[i]} is outside the years 1 to 9999")
    return in_minutes


def _hourly_minutes(minutes):
    length = _whole(minutes, "minutes", "an int")
    if not 1 <= length <= _MINUTES_PER_DAY or _MINUTES_PER_DAY % length:
        raise ValueError(f"minutes must be from 1 to 1440 and divide 1440, not {length}")
    return length
