"""Reference evapotranspiration of station records and gridded climate data."""

import importlib

import numpy as np

from . import _checks as check
from . import _core

#: The methods by the names they are asked for, and their output columns.
METHODS = {
    "short": "etos",
    "tall": "etrs",
    "fao56": "et0_fao56",
    "hargreaves": "et0_hargreaves",
    "priestley-taylor": "et_priestley_taylor",
}
_LONG_NAMES = {
    "etos": "ASCE standardized reference evapotranspiration, short (grass) reference",
    "etrs": "ASCE standardized reference evapotranspiration, tall (alfalfa) reference",
    "et0_fao56": "FAO-56 Penman-Monteith reference evapotranspiration",
    "et0_hargreaves": "Hargreaves-Samani reference evapotranspiration (FAO-56 eq. 52)",
    "et_priestley_taylor": "Priestley-Taylor evapotranspiration (alpha = 1.26)",
}
_HOURLY_METHODS = ("short", "tall", "fao56")

#: The terms of the first method, with their units (per period: day or hour).
TERMS = ("pressure", "gamma", "es", "ea", "slope", "u2", "ra", "n_max", "rso", "rs", "fcd", "rns",
         "rnl", "rn", "g")
_TERM_ATTRIBUTES = {
    "pressure": ("atmospheric pressure", "kPa"),
    "gamma": ("psychrometric constant", "kPa degC-1"),
    "es": ("saturation vapour pressure", "kPa"),
    "ea": ("actual vapour pressure", "kPa"),
    "slope": ("slope of the saturation vapour pressure curve", "kPa degC-1"),
    "u2": ("wind speed at 2 m", "m s-1"),
    "ra": ("extraterrestrial radiation", "MJ m-2 {period}-1"),
    "n_max": ("daylight hours", "h"),
    "rso": ("clear-sky solar radiation", "MJ m-2 {period}-1"),
    "rs": ("solar radiation", "MJ m-2 {period}-1"),
    "fcd": ("cloudiness function", "1"),
    "rns": ("net shortwave radiation", "MJ m-2 {period}-1"),
    "rnl": ("net longwave radiation", "MJ m-2 {period}-1"),
    "rn": ("net radiation", "MJ m-2 {period}-1"),
    "g": ("soil heat flux", "MJ m-2 {period}-1"),
}

# The variables of a day and of an hour; uz is the wind at wind_height.
_DAILY = ("tmax", "tmin", "tdew", "ea", "q", "rhmax", "rhmin", "rhmean", "rs", "n", "uz", "u2")
_HOURLY = ("t", "tdew", "ea", "q", "rh", "rs", "uz", "u2")
_KINDS = {"tmax": "temperature", "tmin": "temperature", "t": "temperature",
          "tdew": "temperature", "ea": "pressure", "q": "specific", "rh": "relative",
          "rhmax": "relative", "rhmin": "relative", "rhmean": "relative", "rs": "radiation",
          "n": "hours", "uz": "speed", "u2": "speed"}

# The one table of unit conversions: each unit of --input-units to the
# library's (degC, kPa, percent, MJ m-2 per period, m s-1, kg kg-1, h), in
# binary64, evaluated left to right as written. None: the library's own.
# `seconds` is the period's length (86400 or 3600).
_CONVERSIONS = {
    "temperature": {"degC": None, "degF": lambda x, seconds: (x - 32) * 5 / 9,
                    "K": lambda x, seconds: x - 273.15},
    "pressure": {"kPa": None, "hPa": lambda x, seconds: x / 10},
    "relative": {"percent": None, "fraction": lambda x, seconds: x * 100},
    "radiation": {"MJ/m2": None, "W/m2": lambda x, seconds: x * seconds / 1e6,
                  "langley": lambda x, seconds: x * 0.04184},
    "speed": {"m/s": None, "km/h": lambda x, seconds: x / 3.6,
              "mph": lambda x, seconds: x * 0.44704,
              "knot": lambda x, seconds: x * 1852 / 3600},
    "specific": {"kg/kg": None, "g/kg": lambda x, seconds: x / 1000},
    "hours": {"h": None},
}
# The spellings of a unit that CF files (and people) use, by kind.
_SPELLINGS = {
    "temperature": {"degc": "degC", "degrees_c": "degC", "degree_c": "degC", "celsius": "degC",
                    "degrees_celsius": "degC", "degree_celsius": "degC", "deg_c": "degC",
                    "°c": "degC", "degf": "degF", "degrees_f": "degF", "fahrenheit": "degF",
                    "k": "K", "kelvin": "K"},
    "pressure": {"kpa": "kPa", "hpa": "hPa", "mbar": "hPa"},
    "relative": {"%": "percent", "percent": "percent", "1": "fraction", "fraction": "fraction"},
    "radiation": {"mj/m2": "MJ/m2", "mj m-2": "MJ/m2", "w/m2": "W/m2", "w m-2": "W/m2",
                  "w m**-2": "W/m2", "w m^-2": "W/m2", "langley": "langley", "ly": "langley"},
    "speed": {"m/s": "m/s", "m s-1": "m/s", "m s**-1": "m/s", "m s^-1": "m/s", "km/h": "km/h",
              "km h-1": "km/h", "mph": "mph", "knot": "knot", "knots": "knot", "kt": "knot"},
    "specific": {"kg/kg": "kg/kg", "kg kg-1": "kg/kg", "kg kg**-1": "kg/kg", "1": "kg/kg",
                 "g/kg": "g/kg", "g kg-1": "g/kg"},
    "hours": {"h": "h", "hour": "h", "hours": "h"},
}
# RH a little beyond 0-100 is sensor overshoot: clamped, not refused.
_RH_TOLERANCE = 3.0

# CF variable names: what each is, daily and hourly.
_CF_DAILY = {"tasmax": "tmax", "tasmin": "tmin", "tdps": "tdew", "hurs": "rhmean", "huss": "q",
             "rsds": "rs", "sfcWind": "uz"}
_CF_HOURLY = {"tas": "t", "tdps": "tdew", "hurs": "rh", "huss": "q", "rsds": "rs",
              "sfcWind": "uz"}
# The height a CF wind is at without a height coordinate, m.
_CF_WIND_HEIGHT = 10.0

_MINUTES_PER_DAY = 1440


def _unit(kind, spelled, variable):
    """The name of _CONVERSIONS that a unit is spelt as, or ValueError."""
    if not isinstance(spelled, str):
        raise TypeError(f"the unit of {variable} must be a str, not {type(spelled).__name__}")
    if spelled in _CONVERSIONS[kind]:
        return spelled
    found = _SPELLINGS[kind].get(" ".join(spelled.strip().lower().split()))
    if found is None:
        known = ", ".join(_CONVERSIONS[kind])
        raise ValueError(f"{variable}: unknown unit {spelled!r} (one of {known})")
    return found


def _converted(values, kind, unit, seconds):
    form = _CONVERSIONS[kind][unit]
    return values if form is None else form(values, seconds)


def _reals(values, label, where):
    """A float64 array of what was given, NaN for missing values (None,
    NaN, pandas' NA); a text that is no number is refused by position."""
    to_numpy = getattr(values, "to_numpy", None)
    if to_numpy is not None:
        try:
            return np.asarray(to_numpy(dtype=np.float64, na_value=np.nan))
        except (TypeError, ValueError):
            values = to_numpy()
    array = np.asarray(values)
    if array.dtype.kind in "fiub":
        return array.astype(np.float64, copy=False)  # never written to
    if array.dtype.kind == "M" or array.dtype.kind == "m":
        raise TypeError(f"{label} must be real numbers, not {array.dtype}")
    flat = array.reshape(-1)
    result = np.empty(flat.shape, dtype=np.float64)
    for i, value in enumerate(flat):
        if value is None or (not isinstance(value, (str, bytes)) and _is_missing(value)):
            result[i] = np.nan
            continue
        try:
            result[i] = float(value)
        except (TypeError, ValueError):
            at = tuple(int(j) for j in np.unravel_index(i, array.shape))
            raise ValueError(f"{where(label, *((0,) + at)[-2:])}: {value!r} is not a "
                             "number") from None
    return result.reshape(array.shape)


def _is_missing(value):
    try:
        return bool(value != value)  # NaN and pandas' NA
    except TypeError:
        return True  # pandas' NA in a boolean context


def _first(mask):
    return tuple(int(i) for i in np.unravel_index(int(np.argmax(mask)), mask.shape))


def _checked(inputs, labels, where, jobs=0):
    """Refuses the values no record can have, by position (station, time):
    infinities, negative wind, radiation or sunshine, RH beyond 0-100 by
    more than the tolerance (within it, clamped), tmin above tmax.

    Each variable's least and greatest values (NaN skipped), one pass over
    all of them on the library's threads, decide whether there is anything
    to find; only then is it looked for."""
    extremes, tmin_above = _core.value_ranges(
        {name: values.reshape(-1) for name, values in inputs.items() if values.size},
        "tmin", "tmax", jobs)
    for name, values in inputs.items():
        if values.size == 0:
            continue
        least, greatest = extremes[name]
        if np.isinf(least) or np.isinf(greatest):
            at = _first(np.isinf(values))
            raise ValueError(f"{where(labels[name], *at)}: {values[at]} is not finite")
        if name in ("uz", "u2", "rs", "n", "ea") and least < 0:
            at = _first(values < 0)
            raise ValueError(f"{where(labels[name], *at)}: {values[at]} is negative")
        if _KINDS[name] == "relative" and (least < 0 or greatest > 100):
            outside = (values < -_RH_TOLERANCE) | (values > 100 + _RH_TOLERANCE)
            if outside.any():
                at = _first(outside)
                raise ValueError(f"{where(labels[name], *at)}: {values[at]} % is outside 0 to "
                                 f"100")
            inputs[name] = np.clip(values, 0.0, 100.0)
    if tmin_above:
        above = np.greater(inputs["tmin"], inputs["tmax"])
        if above.any():
            at = _first(above)
            raise ValueError(f"{where(labels['tmin'], *at)}: {inputs['tmin'][at]} is above "
                             f"tmax {inputs['tmax'][at]}")


class _Timeline:
    """The periods of a record: days (years, days of the year) or hours
    (UTC days and minutes), in time order."""

    def __init__(self, values, kind, label="time"):
        if kind is None:
            kind = "daily" if _all_days(values) else "hourly"
        self.hourly = kind == "hourly"
        if self.hourly:
            self.times = check.times(values)
            minutes = self.times.astype(np.int64)
            days = np.floor_divide(minutes, _MINUTES_PER_DAY)
            self.minutes = (minutes - days * _MINUTES_PER_DAY).astype(np.int32)
            dates = days.astype("datetime64[D]")
        else:
            dates, _, _ = check.dates(values)
            self.times = dates
        year_starts = dates.astype("datetime64[Y]")
        self.years = (year_starts.astype(np.int64) + 1970).astype(np.int32)
        self.doys = ((dates - year_starts.astype("datetime64[D]")).astype(np.int64) + 1).astype(
            np.int32)
        steps = np.diff(self.times.astype(np.int64))
        if (steps <= 0).any():
            i = int(np.argmax(steps <= 0)) + 1
            raise ValueError(f"{label}[{i}] = {self.times[i]} is not after {self.times[i - 1]}: "
                             "the records must be in time order")

    @property
    def seconds(self):
        return 3600 if self.hourly else 86400

    def __len__(self):
        return len(self.times)


def _all_days(values):
    """Whether the times as written are all midnights a whole number of days
    apart (a daily record); hourly otherwise."""
    written = check._datetimes(values, "times must be datetimes, not", utc=False)
    if written.dtype.kind != "M":
        try:
            written = np.array(written.tolist(), dtype="datetime64")
        except (TypeError, ValueError):
            return False  # check.times says what is wrong with them
    if written.ndim != 1 or written.size == 0 or np.isnat(written).any():
        return False
    return bool((written.astype("datetime64[m]").astype(np.int64) % _MINUTES_PER_DAY == 0).all())


def _station_values(value, name, stations, where=None):
    """A number or an array broadcast to the stations, as float64, finite."""
    try:
        array = np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a real number or an array of them, not "
                        f"{type(value).__name__}") from None
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} must be a real number or an array of them, not str")
    try:
        array = np.broadcast_to(array, (stations,)) if array.ndim <= 1 else \
            np.broadcast_to(array.reshape(-1), (stations,))
    except ValueError:
        raise ValueError(f"{name} of shape {np.shape(value)} does not broadcast against "
                         f"{stations} stations") from None
    bad = ~np.isfinite(array)
    if bad.any():
        i = int(np.argmax(bad))
        raise ValueError(f"{name}[{i}] = {array[i]} is not finite" if array.size > 1 or
                         np.ndim(value) else f"{name} {array[i]} is not finite")
    return np.ascontiguousarray(array)


def _wind_heights_checked(heights):
    # Eq. 47 takes the log of 67.8 z - 5.42: below 0.1 m it is no height.
    low = heights < 0.1
    if low.any():
        raise ValueError(f"wind_height must be at least 0.1 m, not {heights[np.argmax(low)]}")


def _methods(methods, hourly):
    if isinstance(methods, str):
        methods = (methods,)
    try:
        names = list(methods)
    except TypeError:
        raise TypeError(f"methods must be a sequence of method names, not "
                        f"{type(methods).__name__}") from None
    if not names:
        raise ValueError("methods must name at least one method")
    for name in names:
        check.choice(name, "a method", tuple(METHODS))
        if hourly and name not in _HOURLY_METHODS:
            raise ValueError(f"method {name!r} has no hourly form: hourly records take "
                             "\"short\", \"tall\" or \"fao56\"")
    if len(set(names)) != len(names):
        raise ValueError(f"methods names a method twice: {names}")
    return names


def _units(units, variables):
    """The units argument: variable -> unit name, for variables of the record."""
    if units is None:
        return {}
    if not isinstance(units, dict):
        raise TypeError(f"units must be a dict from variable to unit, not {type(units).__name__}")
    for variable in units:
        if variable not in variables:
            raise ValueError(f"units: {variable!r} is not a variable of the record (one of "
                             f"{', '.join(variables)})")
    return units


def _compute(inputs, labels, where, timeline, latitudes, longitudes, elevations, wind_heights,
             methods, rso, estimate, terms, jobs):
    """The method columns (and terms) of (stations, times) inputs in the
    library's units, checked here first; names as in METHODS and TERMS."""
    _checked(inputs, labels, where, jobs)
    stations = len(latitudes)
    if "uz" in inputs and "u2" in inputs:
        raise ValueError(f"{labels['uz']} and {labels['u2']}: give the wind at one height only")
    given = {name: np.ascontiguousarray(values, dtype=np.float64)
             for name, values in inputs.items() if name not in ("uz", "u2")}
    heights = wind_heights
    if "u2" in inputs:
        given["wind"] = np.ascontiguousarray(inputs["u2"], dtype=np.float64)
        heights = np.full(stations, 2.0)
    elif "uz" in inputs:
        given["wind"] = np.ascontiguousarray(inputs["uz"], dtype=np.float64)
    want = list(TERMS) if terms else []
    if timeline.hourly:
        want = [name for name in want if name != "n_max"]
        columns = _core.et_hours(latitudes, longitudes, elevations, heights, timeline.years,
                                 timeline.doys, timeline.minutes, given, methods, rso, estimate,
                                 want, jobs)
    else:
        if "n" in given and "n_max" not in want:
            want.append("n_max")
        columns = _core.et_days(latitudes, elevations, heights, timeline.years, timeline.doys,
                                given, methods, rso, estimate, want, jobs)
        if "n" in given:
            above = given["n"] > columns["n_max"]
            if above.any():
                at = _first(above)
                raise ValueError(f"{where(labels['n'], *at)}: {given['n'][at]} sunshine hours "
                                 f"are more than the day's {columns['n_max'][at]}")
            if not terms:
                del columns["n_max"]
    result = {METHODS[name]: columns[name] for name in methods}
    for name in TERMS:
        if name in columns:
            result[name] = columns[name]
    return result


def _latitudes(latitude, stations):
    if latitude is None:
        raise TypeError("et0() needs the latitude: latitude=degrees (a number or an array)")
    lat, one = check.coordinates(np.asarray(latitude).reshape(-1) if np.ndim(latitude) > 1
                                 else latitude, "latitudes", 90, "either")
    return _broadcast(lat, one, stations, "latitude")


def _longitudes(longitude, stations):
    if longitude is None:
        raise TypeError("hourly records need the longitude: longitude=degrees east")
    lon, one = check.coordinates(np.asarray(longitude).reshape(-1) if np.ndim(longitude) > 1
                                 else longitude, "longitudes", 180, "either")
    return _broadcast(lon, one, stations, "longitude")


def _broadcast(values, one, stations, name):
    if not one and len(values) != stations:
        raise ValueError(f"{name} has {len(values)} values for {stations} stations")
    return np.ascontiguousarray(np.broadcast_to(values, (stations,)), dtype=np.float32)


def et0(data, *, latitude=None, elevation=None, longitude=None, wind_height=2.0,
        methods=("short",), rso="simple", units=None, estimate=False, terms=False, jobs=None):
    """Reference evapotranspiration of weather records, daily or hourly.

    The chain of FAO-56 and ASCE-EWRI (2005) from the record's variables to
    ET in mm per period, by the library vexlo::et, with the bits of
    ``vexlo-table --weather``: every term beyond Ra is binary64, Ra and N
    are the library's binary32 values for the date (FAO-56's declination),
    widened exactly.

    Parameters
    ----------
    data : pandas.DataFrame, dict of arrays or xarray.Dataset
        A DataFrame of one station with a DatetimeIndex, or a ``date``
        column (daily rows) or a ``time`` column (hourly rows); a dict of
        arrays with a ``date`` or ``time`` key, each variable 1-D (times)
        or 2-D (stations, times); or an ``xarray.Dataset`` (see below).
        With a DatetimeIndex (or a Dataset's time), times that are all
        midnights are days, others hours. Variables by name, in any case:
        ``tmax``, ``tmin``, ``t`` (hourly), ``tdew``, ``ea``, ``q``, ``rh``
        (hourly), ``rhmax``, ``rhmin``, ``rhmean``, ``rs``, ``n`` (sunshine
        hours), ``uz`` (at ``wind_height``) or ``u2``; other columns are
        ignored. NaN (or None, pandas' NA) is missing. ea is the record's
        own where it has one, else from tdew, then q, then rhmax with rhmin, rhmax alone, rhmean (daily);
        tdew, q, rh (hourly). Hourly records are 60-minute periods starting
        at the times given, UTC (a time-zone-aware index is converted; a
        naive time is UTC), each station's in time order; fcd of a period
        with the sun below 0.3 rad is the last one with it higher, 1 before
        the first.
    latitude : float or array_like
        Degrees north, rounded to binary32 (see ``vexlo.year``); one value,
        or one per station. A Dataset's ``lat`` coordinate if not given.
    elevation : float or array_like
        Metres; one value or one per station. A Dataset's ``orog`` if not
        given.
    longitude : float or array_like
        Degrees east, for hourly records (a Dataset's ``lon`` if not given).
    wind_height : float or array_like
        The height of ``uz``, m (2 by default); a Dataset's ``sfcWind`` is
        at 10 m unless its ``height`` coordinate says otherwise.
    methods : sequence of str
        Of ``"short"`` (ASCE standardized, grass: column ``etos``),
        ``"tall"`` (alfalfa: ``etrs``), ``"fao56"`` (``et0_fao56``),
        ``"hargreaves"`` (``et0_hargreaves``, daily) and
        ``"priestley-taylor"`` (``et_priestley_taylor``, daily).
    rso : {"simple", "full"}
        Clear-sky radiation by FAO-56 eq. 37 or ASCE Appendix D.
    units : dict or None
        Variable -> unit, as ``--input-units``; the default is the
        library's unit. Each is converted in binary64, evaluated left to
        right as written here:

        ============  =================================================
        variables     units and their conversions
        ============  =================================================
        temperatures  ``degC``; ``degF``: (x - 32) * 5 / 9; ``K``: x - 273.15
        ea            ``kPa``; ``hPa``: x / 10
        RH            ``percent``; ``fraction``: x * 100
        rs            ``MJ/m2`` (per period); ``W/m2`` (the period's
                      mean): x * seconds / 1e6 with seconds 86400 or
                      3600; ``langley``: x * 0.04184
        uz, u2        ``m/s``; ``km/h``: x / 3.6; ``mph``: x * 0.44704;
                      ``knot``: x * 1852 / 3600
        q             ``kg/kg``; ``g/kg``: x / 1000
        n             ``h``
        ============  =================================================

        A Dataset's units come from each variable's ``units`` attribute
        (CF spellings such as "K", "degC", "degrees_C", "%", "1", "W m-2",
        "m s-1", "kg kg-1").
    estimate : bool
        Fill missing inputs as FAO-56 chapter 3 does: Rs from the
        temperature range (eq. 50, kRs 0.16), ea from tmin, 2 m s-1 of wind
        (daily; wind only, hourly). Without it a missing input leaves NaN in
        every term and method that needs it.
    terms : bool
        Also return the terms of the first method: ``pressure``, ``gamma``,
        ``es``, ``ea``, ``slope``, ``u2``, ``ra``, ``n_max`` (daily),
        ``rso``, ``rs``, ``fcd``, ``rns``, ``rnl``, ``rn``, ``g``.
    jobs : int or None
        Threads (stations are shared among them); None for one per processor.

    Returns
    -------
    pandas.DataFrame, dict or xarray.Dataset
        A DataFrame on the data's index with the method columns (and terms),
        float64 in mm per period; a dict of arrays of the inputs' shape; a
        Dataset with the method variables on the input's dims, with
        ``units`` "mm day-1" or "mm h-1" and ``long_name``. A dask-backed
        Dataset stays lazy (a chunk holds every time of its stations).

    Raises
    ------
    ValueError
        Naming the variable and the position of a bad value: not a number,
        infinite, negative wind, rs or n, RH outside 0-100 by more than 3
        points (within, clamped), tmin above tmax, n above N, times out of
        order; an unknown unit, method or rso; an hourly method that has
        none; uz and u2 both given.
    TypeError
        For data of another kind, a missing latitude (or longitude, hourly),
        or arguments of the wrong type.

    Example: FAO-56 example 18, ``vexlo.et0({"date": ["2023-07-06"],
    "tmax": [21.5], "tmin": [12.3], "rhmax": [84], "rhmin": [63], "uz":
    [10], "n": [9.25]}, latitude=50.8, elevation=100, wind_height=10,
    units={"uz": "km/h"}, methods=["fao56"])["et0_fao56"]`` is 3.88 mm.
    """
    check.choice(rso, "rso", ("simple", "full"))
    if not isinstance(estimate, (bool, np.bool_)):
        raise TypeError(f"estimate must be a bool, not {type(estimate).__name__}")
    if not isinstance(terms, (bool, np.bool_)):
        raise TypeError(f"terms must be a bool, not {type(terms).__name__}")
    threads = check.jobs(jobs)
    options = {"methods": methods, "rso": rso, "estimate": bool(estimate), "terms": bool(terms),
               "jobs": threads}
    kind = type(data).__module__.split(".")[0]
    if kind == "xarray" and type(data).__name__ == "Dataset":
        from ._et0_xarray import dataset_et0
        return dataset_et0(data, latitude, elevation, longitude, wind_height, units, options)
    if kind == "pandas" and type(data).__name__ == "DataFrame":
        return _frame_et0(data, latitude, elevation, longitude, wind_height, units, options)
    if isinstance(data, dict):
        return _dict_et0(data, latitude, elevation, longitude, wind_height, units, options)
    raise TypeError(f"data must be a pandas DataFrame, a dict of arrays or an xarray Dataset, "
                    f"not {type(data).__name__}")


def _by_name(names, variables):
    """The variables among the names (in any case), to their given names."""
    found = {}
    for name in names:
        if not isinstance(name, str):
            continue
        key = name.lower()
        if key in variables:
            if key in found:
                raise ValueError(f"{found[key]!r} and {name!r} are both {key}")
            found[key] = name
    return found


def _station_inputs(columns, found, units, timeline, shape_of, where):
    inputs, labels = {}, {}
    for variable, name in found.items():
        values = _reals(columns[name], name, where)
        values = shape_of(values, name)
        unit = _unit(_KINDS[variable], units.get(variable, units.get(name, None)) or
                     next(iter(_CONVERSIONS[_KINDS[variable]])), variable)
        inputs[variable] = _converted(values, _KINDS[variable], unit, timeline.seconds)
        labels[variable] = name
    return inputs, labels


def _frame_et0(frame, latitude, elevation, longitude, wind_height, units, options):
    # pandas by name: it is there whenever a DataFrame is, and its own
    # stubs are not (the package's type check stays within numpy).
    pd = importlib.import_module("pandas")
    names = {str(c).lower(): c for c in frame.columns}
    if "date" in names:
        timeline = _Timeline(frame[names["date"]], "daily", str(names["date"]))
    elif "time" in names:
        timeline = _Timeline(frame[names["time"]], "hourly", str(names["time"]))
    elif isinstance(frame.index, pd.DatetimeIndex):
        timeline = _Timeline(frame.index, None, "index")
    else:
        raise TypeError("the DataFrame needs a DatetimeIndex, a date column or a time column")
    variables = _HOURLY if timeline.hourly else _DAILY
    found = _by_name(frame.columns, variables)
    units = _units(units, variables)
    index = frame.index

    def where(label, s, t):
        return f"{label} at {index[t]} (row {t})"

    inputs, labels = _station_inputs(
        frame, found, units, timeline, lambda values, name: values.reshape(1, -1), where)
    result = _station_call(inputs, labels, where, timeline, 1, latitude, elevation, longitude,
                           wind_height, options)
    return pd.DataFrame({name: values[0] for name, values in result.items()}, index=index)


def _dict_et0(data, latitude, elevation, longitude, wind_height, units, options):
    keys = {str(k).lower(): k for k in data}
    if "date" in keys:
        timeline = _Timeline(data[keys["date"]], "daily", str(keys["date"]))
    elif "time" in keys:
        timeline = _Timeline(data[keys["time"]], None, str(keys["time"]))
    else:
        raise TypeError("the dict needs a 'date' or a 'time' key")
    variables = _HOURLY if timeline.hourly else _DAILY
    found = _by_name(data, variables)
    units = _units(units, variables)
    shapes = {np.shape(data[name]) for name in found.values()}
    if len(shapes) > 1:
        raise ValueError(f"the variables' arrays are of different shapes: {sorted(shapes)}")
    shape = shapes.pop() if shapes else (len(timeline),)
    if len(shape) not in (1, 2) or shape[-1] != len(timeline):
        raise ValueError(f"each variable must be of shape ({len(timeline)},) or (stations, "
                         f"{len(timeline)}), not {shape}")
    stations = 1 if len(shape) == 1 else shape[0]

    def where(label, s, t):
        return f"{label}[{t}]" if len(shape) == 1 else f"{label}[{s}, {t}]"

    inputs, labels = _station_inputs(
        data, found, units, timeline, lambda values, name: values.reshape(stations, -1), where)
    result = _station_call(inputs, labels, where, timeline, stations, latitude, elevation,
                           longitude, wind_height, options)
    return {name: values.reshape(shape) for name, values in result.items()}


def _station_call(inputs, labels, where, timeline, stations, latitude, elevation, longitude,
                  wind_height, options):
    methods = _methods(options["methods"], timeline.hourly)
    lat = _latitudes(latitude, stations)
    lon = _longitudes(longitude, stations) if timeline.hourly else np.zeros(stations, np.float32)
    if elevation is None:
        raise TypeError("et0() needs the elevation: elevation=metres (a number or an array)")
    elev = _station_values(elevation, "elevation", stations)
    heights = _station_values(wind_height, "wind_height", stations)
    _wind_heights_checked(heights)
    return _compute(inputs, labels, where, timeline, lat, lon, elev, heights, methods,
                    options["rso"], options["estimate"], options["terms"], options["jobs"])

