"""How the calls take their options: by keyword (polar, declination, jobs,
...), the positional forms of year and grid as before, and jobs on every
call that computes on threads, with the same bits for any number of them."""

import inspect
import pickle
import traceback

import numpy as np
import pytest

import vexlo
from conftest import bits

LATITUDES = np.array([-70.0, 0.0, 45.0, 66.6, 89.0], dtype=np.float32)
DATES = np.arange("2023-12-30", "2024-01-03", dtype="datetime64[D]")
TIMES = np.datetime64("2024-06-21T00:00") + np.arange(0, 1440, 90, dtype="timedelta64[m]")

OPTIONS = ("polar", "declination", "jobs", "minutes", "units", "utc_offset")


def public_functions():
    return {name: getattr(vexlo, name) for name in vexlo.__all__
            if inspect.isfunction(getattr(vexlo, name))}


def test_options_are_keyword_only_everywhere():
    for name, function in public_functions().items():
        parameters = inspect.signature(function).parameters
        for option in OPTIONS:
            if option in parameters:
                assert parameters[option].kind is inspect.Parameter.KEYWORD_ONLY, (name, option)


# (the old positional call, the same by keyword)
POSITIONAL = [
    (lambda: vexlo.year(66.6, "nan"), lambda: vexlo.year(66.6, polar="nan")),
    (lambda: vexlo.year(latitude=66.6, polar="nan"), lambda: vexlo.year(66.6, polar="nan")),
    (lambda: vexlo.grid(LATITUDES, "nan"), lambda: vexlo.grid(LATITUDES, polar="nan")),
    (lambda: vexlo.grid(LATITUDES, "nan", 2), lambda: vexlo.grid(LATITUDES, polar="nan", jobs=2)),
    (lambda: vexlo.grid(LATITUDES, "clip", jobs=2), lambda: vexlo.grid(LATITUDES, jobs=2)),
]


@pytest.mark.parametrize("old, new", POSITIONAL)
def test_the_positional_policy_of_year_and_grid_still_works(old, new):
    before, now = old(), new()
    assert list(before) == list(now)
    for key in vexlo.KEYS:
        assert (bits(before[key]) == bits(now[key])).all(), key


def test_the_positional_stop_raises_as_by_keyword():
    for call in (lambda: vexlo.year(66.6, "stop"), lambda: vexlo.year(66.6, polar="stop"),
                 lambda: vexlo.grid([0.0, 66.6], "stop"),
                 lambda: vexlo.grid([0.0, 66.6], polar="stop")):
        with pytest.raises(vexlo.PolarError) as raised:
            call()
        assert raised.value.day == 169


MISUSES = [
    (lambda: vexlo.year(45.0, "nan", "clip"),
     "year() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: vexlo.grid([0.0], "nan", 2, 3),
     "grid() takes from 1 to 3 positional arguments but 4 were given"),
    (lambda: vexlo.year(45.0, "nan", polar="clip"),
     "year() got multiple values for argument 'polar'"),
    (lambda: vexlo.grid([0.0], "nan", 2, jobs=1), "grid() got multiple values for argument 'jobs'"),
    (lambda: vexlo.year(), "missing 1 required positional argument: 'latitude'"),
    (lambda: vexlo.year(45.0, colour="nan"), "unexpected keyword argument 'colour'"),
    (lambda: vexlo.series(45.0, DATES, "nan"), "positional argument"),
    (lambda: vexlo.hourly(45.0, 0.0, TIMES, 60), "positional argument"),
]


@pytest.mark.parametrize("call, words", MISUSES, ids=[m[1] for m in MISUSES])
def test_arguments_that_do_not_fit_are_refused(call, words):
    with pytest.raises(TypeError) as raised:
        call()
    assert words in str(raised.value)


# Every call that computes on threads, as a function of jobs: its float32 results.
def _dataset(jobs):
    pytest.importorskip("xarray")
    result = vexlo.dataset(LATITUDES, DATES, polar="nan", jobs=jobs)
    return {key: result[key].values for key in vexlo.QUANTITIES}


THREADED = {
    "grid": lambda jobs: vexlo.grid(LATITUDES, polar="nan", jobs=jobs),
    "series": lambda jobs: vexlo.series(LATITUDES, DATES, polar="nan", jobs=jobs),
    "dataset": _dataset,
    "hourly": lambda jobs: vexlo.hourly(LATITUDES, 10.0, TIMES, minutes=90, polar="nan", jobs=jobs),
}


@pytest.mark.parametrize("name", THREADED)
def test_every_threaded_call_gives_the_same_bits_on_any_number_of_threads(name):
    call = THREADED[name]
    everywhere = call(None)
    for jobs in (1, 3, np.int64(64)):
        result = call(jobs)
        for key, values in everywhere.items():
            if values.dtype == np.float32:
                assert (bits(result[key]) == bits(values)).all(), (name, jobs, key)
            else:
                assert (result[key] == values).all(), (name, jobs, key)


@pytest.mark.parametrize("name", THREADED)
def test_every_threaded_call_refuses_jobs_alike(name):
    call = THREADED[name]
    for jobs, error, words in [(0, ValueError, "jobs must be at least 1, not 0"),
                               (-2, ValueError, "jobs must be at least 1, not -2"),
                               (2.0, TypeError, "jobs must be an int or None, not float"),
                               ("2", TypeError, "jobs must be an int or None, not str"),
                               (True, TypeError, "jobs must be an int or None, not bool")]:
        with pytest.raises(error) as raised:
            call(jobs)
        assert words in str(raised.value), (name, jobs)


def test_polar_error_is_vexlos_in_tracebacks_and_pickles():
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.year(75.0, polar="stop")
    shown = traceback.format_exception_only(type(raised.value), raised.value)[-1]
    assert shown.startswith("vexlo.PolarError: latitude 75.0: day 1 ")
    # A pickle names the class where every version of the package has it.
    pickled = pickle.dumps(raised.value, protocol=0)
    assert b"cvexlo\nPolarError\n" in pickled
    assert str(pickle.loads(pickled)) == str(raised.value)


class Text(str):
    """A str of its own type: the calls take it, past their quick checks."""


NEAR = 45.300000001  # a float that the binary32 rounding moves
# (a call its quick checks take, the same call past them)
QUICK_AND_CHECKED = [
    (lambda: vexlo.year(NEAR), lambda: vexlo.year(np.float32(NEAR))),
    (lambda: vexlo.year(-0.0, polar="nan"), lambda: vexlo.year(np.float32(-0.0), polar=Text("nan"))),
    (lambda: vexlo.year(66.6, declination="fao56"),
     lambda: vexlo.year(66.6, declination=Text("fao56"))),
    (lambda: vexlo.series(np.float64(NEAR), DATES), lambda: vexlo.series(NEAR, list(DATES))),
    (lambda: vexlo.series(np.linspace(-89.5, 89.5, 7), DATES),
     lambda: vexlo.series(list(np.linspace(-89.5, 89.5, 7)), DATES.astype("datetime64[s]"))),
    (lambda: vexlo.hourly(NEAR, 10.0, TIMES),
     lambda: vexlo.hourly(NEAR, 10.0, TIMES.astype("datetime64[s]"))),
    (lambda: vexlo.hourly(NEAR, 10.0, TIMES, utc_offset=840),
     lambda: vexlo.hourly(NEAR, 10.0, list(TIMES), utc_offset="+14:00")),
]


@pytest.mark.parametrize("quick, checked", QUICK_AND_CHECKED)
def test_the_quick_checks_give_the_bits_of_the_full_ones(quick, checked):
    fast, slow = quick(), checked()
    assert list(fast) == list(slow)
    for key in fast:
        assert fast[key].dtype == slow[key].dtype, key
        if fast[key].dtype.kind == "M":
            assert (fast[key] == slow[key]).all(), key
        else:
            assert (bits(fast[key]) == bits(slow[key])).all(), key


MINUTE_TIMES = np.array(["2024-01-01T00:00", "NaT", "0001-01-01T00:00"], dtype="datetime64[m]")
# (coordinates or times in the forms the quick checks see, what the refusal says)
QUICK_REFUSALS = [
    (lambda: vexlo.series(np.array([0.0, np.nan]), DATES), r"latitudes\[1\] = nan is not finite"),
    (lambda: vexlo.series(np.array([0.0, 90.5]), DATES), r"latitudes\[1\] = 90.5 is outside"),
    (lambda: vexlo.hourly(0.0, np.float64(1e300), TIMES), "longitude"),
    (lambda: vexlo.hourly(0.0, 0.0, MINUTE_TIMES), r"times\[1\] is NaT"),
    (lambda: vexlo.hourly(0.0, 0.0, MINUTE_TIMES[[0, 2]], utc_offset=-60),
     r"times\[1\] = 0001-01-01T00:00 is outside the years 1 to 9999 on the clock"),
]


@pytest.mark.parametrize("call, words", QUICK_REFUSALS)
def test_the_quick_checks_refuse_as_the_full_ones(call, words):
    with pytest.raises(ValueError, match=words):
        call()


# Enough rows for several threads, a count no number of threads divides
# evenly: the pieces are handed out far apart, not in order.
MANY_LATITUDES = np.linspace(-60.0, 60.0, 97).astype(np.float32)
YEAR_OF_DATES = np.arange("2023-01-01", "2025-01-01", dtype="datetime64[D]")


@pytest.mark.parametrize("jobs", [None, 2, 3, 5, 16])
def test_rows_shared_among_threads_are_each_their_own_call(jobs):
    together = vexlo.series(MANY_LATITUDES, YEAR_OF_DATES, jobs=jobs)
    one_thread = vexlo.series(MANY_LATITUDES, YEAR_OF_DATES, jobs=1)
    for key in vexlo.QUANTITIES:
        assert (bits(together[key]) == bits(one_thread[key])).all(), (jobs, key)
    for i in (0, 1, 32, 33, 48, 95, 96):
        alone = vexlo.series(MANY_LATITUDES[i], YEAR_OF_DATES, jobs=1)
        for key in vexlo.QUANTITIES:
            assert (bits(together[key][i]) == bits(alone[key])).all(), (jobs, i, key)
    grid = vexlo.grid(MANY_LATITUDES, jobs=jobs)
    alone = vexlo.grid(MANY_LATITUDES, jobs=1)
    for key in vexlo.KEYS:
        assert (bits(grid[key]) == bits(alone[key])).all(), (jobs, key)


@pytest.mark.parametrize("jobs", [None, 3, 7])
def test_the_first_row_that_stops_is_named_whichever_thread_meets_it(jobs):
    # Rows 70 and 90 stop; the later one may well be computed first.
    latitudes = MANY_LATITUDES.copy()
    latitudes[90], latitudes[70] = 89.0, -75.0
    for call in (lambda: vexlo.series(latitudes, YEAR_OF_DATES, polar="stop", jobs=jobs),
                 lambda: vexlo.grid(latitudes, polar="stop", jobs=jobs)):
        with pytest.raises(vexlo.PolarError) as raised:
            call()
        assert raised.value.index == 70
        assert raised.value.latitude == pytest.approx(-75.0)
