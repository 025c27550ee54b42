"""The checks of the arguments: coordinates, dates and times, choices, jobs.

Each takes what a caller gave and returns it in the form _core takes
(binary32 coordinates, datetime64 days or minutes, a name, a thread count),
or raises the TypeError or ValueError that says what is wrong with it.
"""

import datetime
import functools
import math
import numbers
import operator
import re
import struct

import numpy as np

from . import _core
from ._errors import _named

POLICIES = ("clip", "nan", "stop")
DECLINATIONS = ("cooper", "fao56")
UNITS = ("MJ", "W", "mm")


# --- Options by position ---------------------------------------------------

def by_position_too(*names):
    """Lets a function whose options are keyword-only still take them by
    position after its first argument, as it did before they became
    keyword-only: ``year(45.0, "nan")`` is ``year(45.0, polar="nan")``."""
    def decorate(function):
        @functools.wraps(function)
        def call(*given, **options):
            if len(given) > 1:
                if len(given) > 1 + len(names):
                    raise TypeError(f"{function.__name__}() takes from 1 to {1 + len(names)} "
                                    f"positional arguments but {len(given)} were given")
                for name, value in zip(names, given[1:]):
                    if name in options:
                        raise TypeError(
                            f"{function.__name__}() got multiple values for argument '{name}'")
                    options[name] = value
                given = given[:1]
            return function(*given, **options)
        return call
    return decorate


# --- Coordinates -----------------------------------------------------------

# A first, coarse bound on a latitude, beyond any that rounds into range.
_COARSE_BOUND = 180
_BINARY32 = struct.Struct("f")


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


def single_latitude(value):
    """A Python float latitude as coordinates() takes it, quicker: the binary32
    value, held exactly by a Python float."""
    if not -_COARSE_BOUND <= value <= _COARSE_BOUND:  # also false for a NaN
        return _coordinate(value)  # for its refusal
    single = _BINARY32.unpack(_BINARY32.pack(value))[0]
    if not -90 <= single <= 90:
        return _coordinate(value)
    return single


# The one values and the arrays coordinates() takes at once.
_PLAIN_FLOATS: tuple[type, ...] = (float, np.float64, np.float32)
_PLAIN_DTYPES = (np.dtype(np.float64), np.dtype(np.float32))


def coordinates(values, name, bound, shapes, index_of=None):
    """Latitudes or longitudes (``name``, in [-bound, bound]) as a contiguous 1-D
    binary32 array, checked, and whether they were one value. One value is a
    real number, a numpy scalar or a 0-d array (an array of one); ``shapes``
    says what the caller takes: "scalar", "array" (1-D) or "either". A
    refusal names position i as index_of(i) (a chunk's in its field)."""
    kind = type(values)
    if kind in _PLAIN_FLOATS and -bound <= values <= bound and shapes != "array":
        # The common one value, at once: rounding keeps it within the bounds,
        # which are binary32 numbers.
        return np.array([values], dtype=np.float32), True
    if kind is np.ndarray and values.ndim == 1 and values.dtype in _PLAIN_DTYPES \
            and values.size and shapes != "scalar":
        # An array of floats within the bounds, seen by its greatest magnitude
        # (a NaN makes it NaN), in one reduction: rounding keeps them within
        # the bounds, and the values far out, whose rounding would overflow,
        # go below.
        if np.maximum.reduce(np.abs(values)) <= bound:
            return np.ascontiguousarray(values, dtype=np.float32), False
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


# --- Dates and times -------------------------------------------------------

_MINUTES_PER_DAY = 1440
# 0001-01-01T00:00 and 10000-01-01T00:00, in minutes since 1970-01-01T00:00.
_FIRST_MINUTE = np.datetime64("0001-01-01T00:00", "m").astype(np.int64)
_END_MINUTE = np.datetime64("10000-01-01T00:00", "m").astype(np.int64)


def _datetimes(values, not_times, utc):
    """Dates or times as a numpy array of naive values: those of a time zone
    as the UTC instants (utc) or as its clocks show them. A timedelta among
    objects is refused with not_times (TypeError)."""
    array = np.asarray(_without_zone(values, utc))
    return _objects_without_zone(_texts_without_zone(array, utc), not_times, utc)


# An ISO time with a UTC offset, in the forms numpy reads: Z, +HH:MM, +HHMM
# or +HH after a time of day. numpy still takes the offset (with a
# DeprecationWarning, and an error to come), and always as the instant.
_ZONED_TEXT = re.compile(
    r"\s*(?P<clock>[+-]?\d{4,}-\d\d-\d\d[T ]\d\d(?::\d\d(?::\d\d(?:\.\d*)?)?)?)"
    r"(?:Z|(?P<sign>[+-])(?P<hours>\d\d)(?::?(?P<minutes>\d\d))?)\s*")


def _text_without_zone(value, utc):
    """An ISO text with a UTC offset as the instant (a datetime64, utc) or as
    the clock time written (a text without the offset); any other value as
    it is. An offset beyond 23:59 is refused (ValueError)."""
    text = value.decode("ascii", "replace") if isinstance(value, bytes) else value
    if not isinstance(text, str):
        return value
    zoned = _ZONED_TEXT.fullmatch(text)
    if zoned is None:
        return value
    offset = 0
    if zoned["sign"]:
        hours, minutes = int(zoned["hours"]), int(zoned["minutes"] or 0)
        if hours > 23 or minutes > 59:
            raise ValueError(f"{text.strip()!r} has no valid UTC offset")
        offset = (hours * 60 + minutes) * (-1 if zoned["sign"] == "-" else 1)
    if not utc:
        return zoned["clock"]
    return np.datetime64(zoned["clock"].replace(" ", "T")) - np.timedelta64(offset, "m")


def _may_have_zones(texts):
    """Whether an array of str has a Z, a + or a - past a date's (at 11 on)
    in some element: a quick look at the characters that spares the texts
    of naive times a reading one by one."""
    codes = np.ascontiguousarray(texts).reshape(-1).view(np.uint32).reshape(texts.size, -1)
    if ((codes == ord("Z")) | (codes == ord("+"))).any():
        return True
    return bool((codes[:, 11:] == ord("-")).any())


def _texts_without_zone(array, utc):
    """An array of texts whose ISO times have UTC offsets, read as
    _text_without_zone reads them: an array of objects where some became
    instants; any other array as it is."""
    if array.dtype.kind not in "USO" or array.size == 0:
        return array
    if array.dtype.kind == "U" and not _may_have_zones(array):
        return array
    given = array.reshape(-1).tolist()
    read = [_text_without_zone(value, utc) for value in given]
    if all(new is old for new, old in zip(read, given)):
        return array
    result = np.empty(array.shape, dtype=object)
    result.reshape(-1)[:] = read
    return result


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


def dates(values):
    """The dates as datetime64[D] with their years and days of the year (int32), checked."""
    if type(values) is np.ndarray and values.dtype == _DAYS and values.ndim == 1:
        given = values  # naive dates already
    else:
        given = _given_dates(values)
    try:
        days = given.astype(_DAYS)
    except (TypeError, ValueError) as error:
        raise ValueError(f"dates could not be read as dates: {error}") from None
    years, doys, outside = _core.days_of_dates(days.view(np.int64))
    if outside >= 0:
        missing = np.isnat(days)
        if missing.any():
            raise ValueError(f"dates[{int(np.argmax(missing))}] is NaT, not a date")
        raise ValueError(f"dates[{outside}] = {days[outside]} is not in the years 1 to 9999")
    return days, years, doys


_DAYS = np.dtype("datetime64[D]")


def _given_dates(values):
    """Dates of any form dates() takes as a 1-D array of naive datetimes, checked."""
    if isinstance(values, (str, bytes)):
        raise ValueError("dates must be one-dimensional: a list or an array of dates, not one str")
    not_dates = "dates must be dates (datetime64, ISO strings, a DatetimeIndex), not"
    try:
        # The dates of a time zone are those its clocks show.
        given = _datetimes(values, not_dates, utc=False)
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
    return given


def times(values, utc_offset=0):
    """The starts of periods as a 1-D datetime64[m] array of UTC instants,
    checked: on the clock utc_offset minutes ahead of UTC, in years 1 to 9999."""
    if isinstance(values, (str, bytes)):
        values = [values]  # one ISO time
    try:
        # The times of a time zone are instants: their UTC times.
        array = _datetimes(values, "times must be datetimes, not", utc=True)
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
    if array.dtype == _MINUTES:
        # Whole minutes already (a copy, as for the other units); a NaT is
        # the least int64, outside the years, and named below.
        in_minutes = array.copy()
    else:
        _refuse_nat(array)
        in_minutes = array.astype(_MINUTES)
        off = in_minutes != array
        if off.any():
            i = int(np.argmax(off))
            raise ValueError(f"times[{i}] = {array[i]} is not on a whole minute")
    # The range on the clock, as the least and the greatest minute: two
    # passes without arrays of their own.
    count = in_minutes.view(np.int64)
    first, end = _FIRST_MINUTE - utc_offset, _END_MINUTE - utc_offset
    if count.size and (count.min() < first or count.max() >= end):
        _refuse_nat(array)
        i = int(np.argmax((count < first) | (count >= end)))
        clock = "" if utc_offset == 0 else f" on the clock {_offset_text(utc_offset)}"
        raise ValueError(f"times[{i}] = {in_minutes[i]} is outside the years 1 to 9999{clock}")
    return in_minutes


_MINUTES = np.dtype("datetime64[m]")


def _refuse_nat(array):
    if np.isnat(array).any():
        raise ValueError(f"times[{int(np.argmax(np.isnat(array)))}] is NaT")


# The widest offset of a standard clock from UTC, in minutes (14:00).
_MOST_UTC_OFFSET = 14 * 60
_OFFSET_TEXT = re.compile(r"([+-])(\d\d):(\d\d)")


def utc_offset(offset):
    """The minutes a clock is ahead of UTC, as vexlo-table's --utc-offset takes
    them: an int, or a text "+HH:MM", "-HH:MM" or "Z"; from -14:00 to +14:00."""
    if isinstance(offset, str):
        if offset == "Z":
            return 0
        written = _OFFSET_TEXT.fullmatch(offset)
        if written is None or int(written[3]) > 59:
            raise ValueError(f'utc_offset must be "+HH:MM", "-HH:MM" or "Z", not {offset!r}')
        minutes = int(written[2]) * 60 + int(written[3])
        minutes = -minutes if written[1] == "-" else minutes
    else:
        minutes = _whole(offset, "utc_offset", 'minutes (an int) or a str "+HH:MM"')
    if not -_MOST_UTC_OFFSET <= minutes <= _MOST_UTC_OFFSET:
        raise ValueError(f"utc_offset must be from -14:00 to +14:00 (-840 to 840 minutes), "
                         f"not {offset!r}")
    return minutes


def _offset_text(minutes):
    """UTC+05:45, as an offset of 345 minutes reads."""
    sign = "-" if minutes < 0 else "+"
    return f"UTC{sign}{abs(minutes) // 60:02d}:{abs(minutes) % 60:02d}"


# --- Choices and counts ----------------------------------------------------

def choice(value, name, choices):
    """A str that must be one of the choices, checked."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if value not in choices:
        quoted = [f'"{option}"' for option in choices]
        listed = ", ".join(quoted[:-1]) + " or " + quoted[-1]
        raise ValueError(f"{name} must be {listed}, not {value!r}")
    return value


def policy(polar):
    return choice(polar, "polar", POLICIES)


def declination(form):
    return choice(form, "declination", DECLINATIONS)


def units(unit):
    return choice(unit, "units", UNITS)


def _whole(value, name, kind):
    """An int (not a bool) as operator.index gives it, checked."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be {kind}, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be {kind}, not {type(value).__name__}") from None


def jobs(count):
    """The threads _core computes with: 0 for one per processor (None). _core
    starts no more of them than there are pieces of work."""
    if count is None:
        return 0
    threads = _whole(count, "jobs", "an int or None")
    if threads < 1:
        raise ValueError(f"jobs must be at least 1, not {threads}")
    return threads


def minutes(length):
    """A period length that divides a day, checked."""
    length = _whole(length, "minutes", "an int")
    if not 1 <= length <= _MINUTES_PER_DAY or _MINUTES_PER_DAY % length:
        raise ValueError(f"minutes must be from 1 to 1440 and divide 1440, not {length}")
    return length
