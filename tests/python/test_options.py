"""The options every call that computes ra shares with vexlo-table (polar,
declination, units, and utc_offset for periods): the same names and values,
and the bits vexlo-table prints with the matching options."""

import csv
import inspect
import io
import re
import subprocess
import warnings

import numpy as np
import pytest

import vexlo
from conftest import bits, program

# Latitudes with and without polar days, given to vexlo-table as the
# shortest text of their binary32 value.
LATITUDES = np.array([-89.5, -66.6, -12.5, 0, 16.22, 45, 66.6, 75], dtype=np.float32)
WITHOUT_POLAR_DAYS = np.array([-60, -12.5, 0, 16.22, 45, 60], dtype=np.float32)
DATES_2024 = np.arange("2024-01-01", "2025-01-01", dtype="datetime64[D]")
RA_FUNCTIONS = ("year", "grid", "series", "dataset", "hourly")


def texts(latitudes):
    return [np.format_float_positional(x, unique=True, trim="-") for x in latitudes]


def run_table(args):
    """vexlo-table's csv rows as dicts."""
    printed = subprocess.run([program("VEXLO_TABLE_BINARY"), *args], capture_output=True,
                             text=True, check=True).stdout
    return list(csv.DictReader(io.StringIO(printed)))


def columns_of(rows, latitudes, days):
    """The table's quantities as (latitudes, days) float32 arrays, and doy."""
    shape = (len(latitudes), days)
    got = {key: np.array([row[key] for row in rows], dtype=np.float32).reshape(shape)
           for key in vexlo.QUANTITIES}
    got["doy"] = np.array([row["doy"] for row in rows], dtype=np.int32).reshape(shape)
    return got


def assert_printed(got, printed, what):
    """Bit for bit, but for a NaN's sign and payload, which csv does not print."""
    want = np.asarray(printed)
    got = np.asarray(got)
    assert got.dtype == want.dtype and got.shape == want.shape, what
    if want.dtype != np.float32:
        assert (got == want).all(), what
        return
    assert (np.isnan(got) == np.isnan(want)).all(), what
    numbers = ~np.isnan(want)
    assert (bits(got[numbers]) == bits(want[numbers])).all(), what


OPTIONS = [(polar, declination, units) for polar in ("clip", "nan")
           for declination in ("cooper", "fao56") for units in ("MJ", "W", "mm")]
OPTIONS += [("stop", "fao56", "W"), ("stop", "cooper", "mm")]


@pytest.mark.parametrize("polar, declination, units", OPTIONS)
def test_the_daily_calls_give_vexlo_tables_bits_under_its_options(polar, declination, units):
    # stop gives the whole table where no day is polar.
    latitudes = WITHOUT_POLAR_DAYS if polar == "stop" else LATITUDES
    options = {"polar": polar, "declination": declination, "units": units}
    flags = [f"--polar={polar}", f"--declination={declination}", f"--units={units}"]
    year_rows = columns_of(run_table(flags + ["--", *texts(latitudes)]), latitudes, 365)
    dated_rows = columns_of(run_table(flags + ["--year=2024", "--", *texts(latitudes)]),
                            latitudes, 366)
    grid = vexlo.grid(latitudes, **options)
    years = [vexlo.year(float(latitude), **options) for latitude in latitudes]
    series = vexlo.series(latitudes, DATES_2024, **options)
    for key in vexlo.KEYS:
        assert_printed(grid[key], year_rows[key], ("grid", key))
        for i, latitude in enumerate(latitudes):
            assert_printed(years[i][key], year_rows[key][i], ("year", latitude, key))
        want = dated_rows[key][0] if key == "doy" else dated_rows[key]
        assert_printed(series[key], want, ("series", key))
    if _has_xarray():
        dated = vexlo.dataset(latitudes, DATES_2024, **options)
        undated = vexlo.dataset(latitudes, **options)
        for key in vexlo.QUANTITIES:
            assert_printed(dated[key].values, dated_rows[key], ("dataset", key))
            assert_printed(undated[key].values, year_rows[key], ("dataset without dates", key))


def test_stop_is_vexlo_tables_stop_in_every_call():
    # vexlo-table ends with status 1 at a polar day; every call raises there.
    table = subprocess.run([program("VEXLO_TABLE_BINARY"), "--polar=stop", "--units=W",
                            "--declination=fao56", "75"], capture_output=True, text=True)
    assert table.returncode == 1 and "no sunrise on day 1" in table.stderr
    options = {"polar": "stop", "declination": "fao56", "units": "W"}
    calls = [lambda: vexlo.year(75.0, **options), lambda: vexlo.grid([45.0, 75.0], **options),
             lambda: vexlo.series(75.0, ["2024-01-01"], **options),
             lambda: vexlo.hourly(75.0, 0.0, ["2024-01-01T12:00"], **options)]
    if _has_xarray():
        calls.append(lambda: vexlo.dataset([75.0], ["2024-01-01"], **options))
    for call in calls:
        with pytest.raises(vexlo.PolarError) as raised:
            call()
        assert raised.value.day == 1 and not raised.value.no_sunset


# (Python's utc_offset, vexlo-table's, minutes, dates, units, declination, polar)
PERIODS = [
    (0, "Z", 90, "2024-02-28:2024-03-01", "mm", "cooper", "clip"),
    ("Z", "+00:00", 60, "2024-06-20:2024-06-21", "MJ", "fao56", "nan"),
    ("+05:45", "+05:45", 60, "2023-12-31:2024-01-01", "W", "cooper", "clip"),
    (345, "+05:45", 30, "2024-03-20:2024-03-20", "MJ", "cooper", "nan"),
    (-600, "-10:00", 30, "2024-12-31:2024-12-31", "mm", "fao56", "nan"),
    ("+14:00", "+14:00", 15, "2023-12-31:2024-01-01", "W", "fao56", "clip"),
    ("-14:00", "-14:00", 1440, "2024-01-01:2024-01-10", "W", "cooper", "nan"),
    (np.int16(-90), "-01:30", 10, "2024-09-22:2024-09-22", "MJ", "cooper", "clip"),
]


@pytest.mark.parametrize("offset, table_offset, minutes, dates, units, declination, polar",
                         PERIODS)
def test_periods_on_a_clock_ahead_of_utc_are_vexlo_tables(offset, table_offset, minutes, dates,
                                                          units, declination, polar):
    latitudes = np.array([16.22, -45.0, 70.0, -89.0], dtype=np.float32)
    longitude = 86.5
    rows = run_table(["--hourly", f"--period={minutes}", f"--dates={dates}",
                      f"--longitude={longitude}", f"--utc-offset={table_offset}",
                      f"--units={units}", f"--declination={declination}", f"--polar={polar}",
                      "--", *texts(latitudes)])
    periods = len(rows) // len(latitudes)
    written = [row["time"] for row in rows[:periods]]
    # The table writes each start on its clock; the same instant in UTC.
    start, end = dates.split(":")
    clock = np.arange(f"{start}T00:00", np.datetime64(end) + 1, np.timedelta64(minutes, "m"),
                      dtype="datetime64[m]")
    offset_minutes = {"Z": 0, "+00:00": 0}.get(table_offset)
    if offset_minutes is None:
        sign = -1 if table_offset[0] == "-" else 1
        offset_minutes = sign * (int(table_offset[1:3]) * 60 + int(table_offset[4:]))
    suffix = "Z" if offset_minutes == 0 else table_offset
    assert written == [f"{t}{suffix}" for t in clock]
    instants = clock - np.timedelta64(offset_minutes, "m")
    options = {"minutes": minutes, "units": units, "declination": declination, "polar": polar,
               "utc_offset": offset}
    for times in (instants, written):  # the instants, and the table's own texts
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            got = vexlo.hourly(latitudes, longitude, times, **options)
        assert (got["time"] == instants).all()
        assert (got["doy"] == np.array([row["doy"] for row in rows[:periods]], np.int32)).all()
        for key in ("ra", "omega", "omega1", "omega2"):
            printed = np.array([row[key] for row in rows], dtype=np.float32)
            assert_printed(got[key], printed.reshape(len(latitudes), periods), key)


def test_the_clock_decides_the_day_of_a_period():
    # 12:00 UTC on 20 March is 02:00 of the 21st on one clock, 22:00 of the
    # 19th on the other: the day, and with it the distance and declination.
    noon = ["2024-03-20T12:00"]
    days = [vexlo.hourly(45.0, 0.0, noon, utc_offset=offset) for offset in ("+14:00", 0, -840)]
    assert [int(d["doy"][0]) for d in days] == [81, 80, 79]
    assert len({float(d["ra"][0]) for d in days}) == 3
    # Within a day on both clocks, the offset changes nothing.
    noon = ["2024-06-21T12:00"]
    assert bits(vexlo.hourly(45.0, 0.0, noon, utc_offset=120)["ra"]) == \
        bits(vexlo.hourly(45.0, 0.0, noon)["ra"])


@pytest.mark.parametrize("offset, error, words", [
    (841, ValueError, "from -14:00 to +14:00"),
    (-841, ValueError, "from -14:00 to +14:00"),
    ("+14:01", ValueError, "from -14:00 to +14:00"),
    ("+05:60", ValueError, '"+HH:MM", "-HH:MM" or "Z"'),
    ("+5:45", ValueError, '"+HH:MM", "-HH:MM" or "Z"'),
    ("05:45", ValueError, '"+HH:MM", "-HH:MM" or "Z"'),
    ("+0545", ValueError, '"+HH:MM", "-HH:MM" or "Z"'),
    ("", ValueError, '"+HH:MM", "-HH:MM" or "Z"'),
    (1.5, TypeError, "utc_offset must be minutes"),
    (True, TypeError, "utc_offset must be minutes"),
    (None, TypeError, "utc_offset must be minutes"),
])
def test_bad_offsets_are_refused(offset, error, words):
    with pytest.raises(error, match=re.escape(words)):
        vexlo.hourly(45.0, 0.0, ["2024-01-01T00:00"], utc_offset=offset)


@pytest.mark.parametrize("time, offset", [("9999-12-31T23:00", "+01:00"),
                                          ("0001-01-01T00:00", "-00:01")])
def test_a_start_beyond_the_years_on_its_clock_is_refused(time, offset):
    assert vexlo.hourly(45.0, 0.0, [time])["ra"].shape == (1,)  # in UTC it is in range
    words = f"outside the years 1 to 9999 on the clock UTC{offset}"
    with pytest.raises(ValueError, match=re.escape(words)):
        vexlo.hourly(45.0, 0.0, [time], utc_offset=offset)


def _dataset(**options):
    pytest.importorskip("xarray")
    return vexlo.dataset(45.0, ["2024-01-01"], **options)


CALLS = {
    "year": lambda **o: vexlo.year(45.0, **o),
    "grid": lambda **o: vexlo.grid([45.0], **o),
    "series": lambda **o: vexlo.series(45.0, ["2024-01-01"], **o),
    "dataset": _dataset,
    "hourly": lambda **o: vexlo.hourly(45.0, 0.0, ["2024-01-01T12:00"], **o),
}


def test_every_call_that_computes_ra_takes_the_same_options():
    # The same names, keyword-only, with vexlo-table's defaults.
    for name in RA_FUNCTIONS:
        parameters = inspect.signature(getattr(vexlo, name)).parameters
        for option, default in (("polar", "clip"), ("declination", "cooper"), ("units", "MJ")):
            assert parameters[option].kind is inspect.Parameter.KEYWORD_ONLY, (name, option)
            assert parameters[option].default == default, (name, option)
    assert inspect.signature(vexlo.hourly).parameters["utc_offset"].default == 0


@pytest.mark.parametrize("name", CALLS)
@pytest.mark.parametrize("option, value, error, words", [
    ("units", "kWh", ValueError, 'units must be "MJ", "W" or "mm", not \'kWh\''),
    ("units", "mj", ValueError, 'units must be "MJ", "W" or "mm"'),
    ("units", 1, TypeError, "units must be a str, not int"),
    ("declination", "spencer", ValueError, 'declination must be "cooper" or "fao56"'),
    ("declination", None, TypeError, "declination must be a str, not NoneType"),
    ("polar", "clamp", ValueError, 'polar must be "clip", "nan" or "stop"'),
])
def test_every_call_refuses_an_option_alike(name, option, value, error, words):
    with pytest.raises(error) as raised:
        CALLS[name](**{option: value})
    assert words in str(raised.value)


def test_units_convert_ra_alone_as_vexlo_table_does():
    # W and mm from the binary32 MJ in binary64, rounded once; the periods'
    # W is the mean flux over their length.
    mj = vexlo.year(45.0)
    for units, factor in (("W", 1e6 / 86400), ("mm", 0.408)):
        converted = vexlo.year(45.0, units=units)
        for key in vexlo.KEYS[2:]:
            assert (bits(converted[key]) == bits(mj[key])).all(), key
        if units == "W":
            wide = mj["ra"].astype(np.float64) * 1e6 / 86400
        else:
            wide = mj["ra"].astype(np.float64) * factor
        assert (bits(converted["ra"]) == bits(wide.astype(np.float32))).all()
    times = ["2024-06-21T10:00", "2024-06-21T10:30"]
    half_hours = vexlo.hourly(45.0, 0.0, times, minutes=30)["ra"].astype(np.float64)
    flux = vexlo.hourly(45.0, 0.0, times, minutes=30, units="W")["ra"]
    assert (bits(flux) == bits((half_hours * 1e6 / 1800).astype(np.float32))).all()


# --- Texts with a UTC offset -------------------------------------------------

# (texts, the calendar dates written, the instants they name)
ZONED_TEXTS = [
    (["2024-01-01T00:00+09:00"], ["2024-01-01"], ["2023-12-31T15:00"]),
    (["2024-01-01T23:30-05:00"], ["2024-01-01"], ["2024-01-02T04:30"]),
    (["2024-01-01T00:00Z", "2024-01-01T05:00+0530"], ["2024-01-01", "2024-01-01"],
     ["2024-01-01T00:00", "2023-12-31T23:30"]),
    (["2024-02-29T12+12", "2024-02-29 12:00+12:00"], ["2024-02-29", "2024-02-29"],
     ["2024-02-29T00:00", "2024-02-29T00:00"]),
    # With naive texts among them: those are dates, or UTC.
    (["2024-03-01", "2024-03-01T01:00+02:00"], ["2024-03-01", "2024-03-01"],
     ["2024-03-01T00:00", "2024-02-29T23:00"]),
    (np.array(["2024-07-01T00:00:00+14:00"]), ["2024-07-01"], ["2024-06-30T10:00"]),
    (np.array(["2024-07-01T06:00-06:00"], dtype=object), ["2024-07-01"], ["2024-07-01T12:00"]),
]


@pytest.mark.parametrize("given, dates, instants", ZONED_TEXTS)
def test_texts_with_an_offset_are_dates_as_written_and_times_as_instants(given, dates, instants):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # numpy's own reading warns (and is to be refused)
        days = vexlo.series(45.0, given)
        periods = vexlo.hourly(45.0, 0.0, given)
        frame = vexlo.dataset(45.0, given) if _has_xarray() else None
    assert (days["date"] == np.array(dates, dtype="datetime64[D]")).all()
    want = vexlo.series(45.0, dates)
    assert (bits(days["ra"]) == bits(want["ra"])).all()
    assert (periods["time"] == np.array(instants, dtype="datetime64[m]")).all()
    assert (bits(periods["ra"]) == bits(vexlo.hourly(45.0, 0.0, instants)["ra"])).all()
    if frame is not None:
        assert (frame["time"].values.astype("datetime64[D]") == want["date"]).all()


def test_offsets_of_pandas_texts_are_read_alike():
    pd = pytest.importorskip("pandas")
    index = pd.Index(["2024-01-01T00:00+09:00", "2024-01-02T00:00+09:00"])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        days = vexlo.series(45.0, index)
        periods = vexlo.hourly(45.0, 0.0, pd.Series(index))
    assert list(days["doy"]) == [1, 2]
    assert list(periods["time"].astype(str)) == ["2023-12-31T15:00", "2024-01-01T15:00"]


@pytest.mark.parametrize("given, error, words", [
    (["2024-01-01T00:00+24:00"], ValueError, "no valid UTC offset"),
    (["2024-01-01T00:00+09:60"], ValueError, "no valid UTC offset"),
    (["2024-13-01T00:00+09:00"], ValueError, "not a valid time"),
    (["2024-01-01T00:00:30+09:00"], ValueError, "whole minute"),
])
def test_texts_with_bad_offsets_or_times_are_refused(given, error, words):
    with pytest.raises(error, match=words):
        vexlo.hourly(45.0, 0.0, given)
    if words != "whole minute":
        with pytest.raises(ValueError, match="could not be read as dates"):
            vexlo.series(45.0, given)


def _has_xarray():
    try:
        import xarray  # noqa: F401
    except ImportError:
        return False
    return True


# --- Latitudes as Python gives them -------------------------------------------

def test_a_binary64_latitude_is_rounded_once_where_the_reader_keeps_ten_digits():
    # The binary64 1.0000000597 lies above the midpoint of 1 and the next
    # binary32 up, which it rounds to; vexlo-table's reader keeps 10
    # significant digits and reads 1.
    year = vexlo.year(1.0000000597)
    assert (bits(year["a"]) == bits(vexlo.year(np.float32(1.0000001192092896))["a"])).all()
    rows = run_table(["--columns=latitude,doy,a", "1.0000000597"])
    assert rows[0]["latitude"] == "1"
    read = np.float32(rows[0]["latitude"])
    printed = np.array([row["a"] for row in rows], dtype=np.float32)
    assert (bits(vexlo.year(read)["a"]) == bits(printed)).all()
    assert (bits(year["a"]) != bits(printed)).any()
    # A negative zero stays negative, and a = -tan(phi) tan(delta) is the
    # other zero on every day; the reader makes "-0" +0.
    positive = vexlo.year(0.0)["a"]
    for negative in (vexlo.year(-0.0)["a"], vexlo.grid([-0.0])["a"][0]):
        assert (negative == 0).all() and (np.signbit(negative) != np.signbit(positive)).all()
    rows = run_table(["--columns=latitude,a", "--", "-0"])
    assert {row["latitude"] for row in rows} == {"0"}
    assert (bits(np.array([row["a"] for row in rows], dtype=np.float32)) == bits(positive)).all()
