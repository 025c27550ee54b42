"""The arrays hold the library's bits, whichever way a latitude comes in."""

import fractions
import subprocess
import sys
import threading
import time

import numpy as np
import pandas
import pytest

import vexlo
from vexlo import _core
from conftest import LATITUDES, bits, library_years, program


def assert_same_bits(columns, expected, rows=slice(None)):
    for key in vexlo.KEYS:
        got = bits(columns[key])
        want = expected[key][rows]
        mismatched = np.argwhere(got != want)
        assert mismatched.size == 0, f"{key} differs at (row, day index) {mismatched[0]}"


@pytest.mark.parametrize("polar", ["clip", "nan"])
def test_grid_gives_the_library_bits(polar):
    _, expected = library_years(LATITUDES, polar)
    assert_same_bits(vexlo.grid(LATITUDES, polar), expected)


def test_stop_gives_the_library_bits_or_its_stop_day():
    stop_days, expected = library_years(LATITUDES, "stop")
    assert (stop_days > 0).any() and (stop_days == 0).any()
    for i, latitude in enumerate(LATITUDES):
        if stop_days[i] == 0:
            assert_same_bits(vexlo.year(latitude, "stop"), expected, rows=i)
            continue
        with pytest.raises(vexlo.PolarError) as raised:
            vexlo.year(latitude, "stop")
        assert raised.value.day == stop_days[i]
        assert raised.value.latitude == latitude
        assert raised.value.index is None


def test_stop_in_a_grid_names_the_first_latitude_that_stops():
    latitudes = np.array([0, 45, -60, 80, 10, 66.6, 90], dtype=np.float32)
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.grid(latitudes, "stop", jobs=3)
    assert (raised.value.index, raised.value.latitude, raised.value.day) == (3, 80.0, 1)
    assert not raised.value.no_sunset  # day 1 at 80 N is polar night
    assert "latitudes[3] = 80.0" in str(raised.value)


def test_without_a_polar_day_stop_is_nan():
    latitudes = np.array([-66.5, 0, 12.25, 66.5], dtype=np.float32)
    stopped, nan = vexlo.grid(latitudes, "stop"), vexlo.grid(latitudes, "nan")
    for key in vexlo.KEYS:
        assert (bits(stopped[key]) == bits(nan[key])).all()


@pytest.mark.parametrize("jobs", [1, 3, None])
def test_grid_equals_year_row_by_row(polar, jobs):
    latitudes = LATITUDES if polar != "stop" else LATITUDES[np.abs(LATITUDES) <= 66.5]
    columns = vexlo.grid(latitudes, polar, jobs=jobs)
    for i, latitude in enumerate(latitudes):
        year = vexlo.year(latitude, polar)
        for key in vexlo.KEYS:
            assert (bits(columns[key][i]) == bits(year[key])).all(), (latitude, key)


def test_shapes_and_types():
    year = vexlo.year(45.0)
    assert list(year) == list(vexlo.KEYS)
    assert year["doy"].dtype == np.int32 and (year["doy"] == np.arange(1, 366)).all()
    for key in vexlo.KEYS[1:]:
        assert year[key].dtype == np.float32 and year[key].shape == (365,)
    columns = vexlo.grid([10, 20, 30])
    assert all(columns[key].shape == (3, 365) for key in vexlo.KEYS)
    assert all(vexlo.grid([])[key].shape == (0, 365) for key in vexlo.KEYS)


def test_the_arrays_of_a_year_are_the_callers_own():
    # They may share one block of memory, but never a value: each is
    # writable, and writing it changes no other array of this call or of
    # another.
    year, again = vexlo.year(45.0), vexlo.year(45.0)
    for key in vexlo.KEYS:
        assert year[key].flags.writeable and year[key].flags.c_contiguous
        year[key][:] = -1
        for other in vexlo.KEYS:
            if other != key:
                assert (year[other] != -1).all(), (key, other)
        assert (bits(again[key]) == bits(vexlo.year(45.0)[key])).all(), key
        year[key][:] = vexlo.year(45.0)[key]


def test_the_report_values_at_forty_five_degrees():
    year = vexlo.year(45.0)
    # Day 1 of the report: RA 10.726, DR 1.033, DELTA -0.402, A 0.425,
    # OMEGA 1.132, H 8.649, SUMH 8.649, B 0.276; P 0.197, the year 4380 hours.
    day1 = [round(float(year[key][0]), 3) for key in ("ra", "dr", "delta", "a", "omega", "h", "b")]
    assert day1 == [10.726, 1.033, -0.402, 0.425, 1.132, 8.649, 0.276]
    assert round(float(year["p"][0]), 3) == 0.197
    assert round(float(year["sumh"][-1]), 3) == 4380.0


def test_clip_gives_no_daylight_or_a_whole_day_of_it():
    year = vexlo.year(75.0, "clip")
    night, midnight_sun = year["a"] > 1, year["a"] < -1
    assert night[0] and midnight_sun[171]
    assert (year["h"][night] == 0).all() and (year["omega"][night] == 0).all()
    assert (year["h"][midnight_sun] == 24).all()
    assert (year["omega"][midnight_sun] == np.float32(3.14159)).all()
    nan = vexlo.year(75.0, "nan")
    assert np.isnan(nan["h"][night | midnight_sun]).all() and np.isnan(nan["p"]).all()


def test_a_python_float_is_rounded_to_binary32_first():
    single = np.float32(45.1)
    assert float(single) != 45.1
    for latitude in (45.1, fractions.Fraction(451, 10), np.float64(45.1)):
        year, expected = vexlo.year(latitude), vexlo.year(single)
        assert all((bits(year[key]) == bits(expected[key])).all() for key in vexlo.KEYS)
    assert (bits(vexlo.grid([45.1])["ra"]) == bits(vexlo.grid(np.array([single]))["ra"])).all()


@pytest.mark.parametrize(
    "latitudes",
    [
        [-30, 0, 30],  # ints
        (-30.0, 0.0, 30.0),
        np.array([-30, 0, 30], dtype=np.int8),
        np.array([-30, 0, 30], dtype=np.float16),
        np.array([-30, 999, 0, 999, 30], dtype=np.float64)[::2],  # not contiguous
        np.array([-30, 0, 30], dtype=">f4"),  # big-endian
        [np.float32(-30), fractions.Fraction(0), 30],  # mixed, an object array
        pandas.Series([-30.0, 0.0, 30.0], index=[7, 8, 9]),
    ],
    ids=["list", "tuple", "int8", "float16", "strided", "big-endian", "mixed", "pandas"],
)
def test_any_one_dimensional_array_like(latitudes):
    expected = vexlo.grid(np.array([-30, 0, 30], dtype=np.float32))
    columns = vexlo.grid(latitudes)
    for key in vexlo.KEYS:
        assert (bits(columns[key]) == bits(expected[key])).all()


def test_a_binary32_ninety_is_in_range():
    # np.arange's last value is a little above 90, but it rounds to 90.
    latitudes = np.arange(-90, 90.005, 0.01)
    assert latitudes[-1] > 90 and np.float32(latitudes[-1]) == 90
    assert vexlo.grid(latitudes[-3:])["h"].shape == (3, 365)
    assert vexlo.year(90.000001)["h"][171] == 24


def test_grid_lets_other_threads_run_while_it_computes():
    # A profile hook in the thread that calls grid marks the time it spends
    # inside the compiled function. With the GIL held there, no Python code
    # could run meanwhile, so this thread could never see the mark; with it
    # released, it sees it while it polls.
    inside = [False]

    def watch(frame, event, arg):
        if arg is _core.compute:
            inside[0] = event == "c_call"

    def call():
        sys.setprofile(watch)
        try:
            vexlo.grid(np.linspace(-60, 60, 6000), jobs=2)
        finally:
            sys.setprofile(None)

    worker = threading.Thread(target=call)
    seen = 0
    worker.start()
    while worker.is_alive():
        seen += inside[0]
        time.sleep(0.001)
    worker.join()
    assert seen >= 1


@pytest.mark.parametrize("polar", ["clip", "nan"])
def test_year_gives_the_bits_vexlo_table_prints(polar):
    # Each latitude goes to vexlo-table as the shortest text of its binary32,
    # and each csv value read back as binary32 is the array's value.
    latitudes = [x for x in LATITUDES if x == 0 or abs(x) >= 1e-6]
    texts = [np.format_float_positional(x, unique=True, trim="-") for x in latitudes]
    printed = subprocess.run(
        [program("VEXLO_TABLE_BINARY"), f"--polar={polar}", "--no-header", "--", *texts],
        capture_output=True, text=True, check=True,
    ).stdout.splitlines()
    assert len(printed) == len(latitudes) * vexlo.DAYS_IN_YEAR
    table = np.array([line.split(",") for line in printed]).reshape(
        len(latitudes), vexlo.DAYS_IN_YEAR, 1 + len(vexlo.KEYS))
    for i, latitude in enumerate(latitudes):
        # Typed as "-0", a latitude reads as +0 (vexlo's reader does the
        # same): the year is the one of the latitude the table printed.
        printed_latitude = table[i, :, 0].astype(np.float32)
        assert (printed_latitude == np.float32(latitude)).all()
        year = vexlo.year(printed_latitude[0], polar)
        for k, key in enumerate(vexlo.KEYS, start=1):
            got = year[key]
            if key == "doy":
                assert (table[i, :, k].astype(np.int32) == got).all()
                continue
            want = table[i, :, k].astype(np.float32)
            # csv prints a NaN without its sign: the NaN days must agree, and
            # every other value bit for bit.
            assert (np.isnan(want) == np.isnan(got)).all(), f"{key} at {latitude}"
            numbers = ~np.isnan(want)
            assert (bits(want[numbers]) == bits(got[numbers])).all(), f"{key} at {latitude}"
