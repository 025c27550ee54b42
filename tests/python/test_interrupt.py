"""Ctrl-C stops every call: a real SIGINT, at its default disposition, sent
to a real child Python process in the middle of a long call, raises
KeyboardInterrupt there and ends the process. And the computation in pieces
(stations and spans of days or periods) gives the bits of a whole one.

The child says when it enters the library (a profile hook sees the call of
the compiled function) and whether the KeyboardInterrupt came out of it
(the function raised) or arrived just outside it; the latter is tried again,
so no test waits for a time or races one."""

import os
import signal
import subprocess
import sys
import tempfile
import threading

import numpy as np
import pytest

import vexlo
from conftest import bits

# The child: `setup` makes the arguments, `call` is made again and again
# until a SIGINT stops it inside the compiled `function` (any KeyboardInterrupt
# counts when `inside` is False: a call too short to look for signals).
CHILD = """
import os
import sys
import numpy as np
import vexlo
from vexlo import _core

FUNCTION = _core.{function}
state = {{"armed": True, "raised": False}}

def watch(frame, event, arg):
    if arg is not FUNCTION:
        return
    if event == "c_call":
        state["raised"] = False
        if state["armed"]:
            state["armed"] = False
            print("computing", flush=True)
    elif event == "c_exception":
        state["raised"] = True

# On one processor the library's part of a call is long beside the Python
# around it, so that most signals land in it, however loaded the machine.
os.sched_setaffinity(0, {{min(os.sched_getaffinity(0))}})
{setup}
# The calls are repeated inside the try, so that no signal can land between
# two of them outside it.
while True:
    try:
        while True:
            sys.setprofile(watch)
            {call}
    except KeyboardInterrupt:
        sys.setprofile(None)
        if state["raised"] or not {inside}:
            print("interrupted", flush=True)
            raise
        state["armed"] = True
        print("missed", flush=True)
"""

DAYS = "np.datetime64('1900-01-01') + np.arange({}, dtype='timedelta64[D]')"
MINUTES = "np.datetime64('2000-01-01T00:00') + np.arange({}, dtype='timedelta64[m]')"

# (name, compiled function, setup, the long call, must it stop inside)
CALLS = [
    ("year", "plain_year", "", "vexlo.year(45.0)", False),
    ("grid", "compute", "latitudes = np.linspace(-60, 60, 50_000)",
     "vexlo.grid(latitudes, jobs=2)", True),
    ("series", "compute_days", f"dates = {DAYS.format('1_000_000')}",
     "vexlo.series(np.linspace(-60, 60, 8), dates, jobs=2)", True),
    ("hourly", "hourly", f"times = {MINUTES.format('5_000_000')}",
     "vexlo.hourly(45.0, 10.0, times, minutes=1)", True),
    ("hourly of stations", "hourly", f"times = {MINUTES.format('50_000')}",
     "vexlo.hourly(np.linspace(-60, 60, 100), 10.0, times, minutes=1)", True),
    ("hourly on two threads", "hourly", f"times = {MINUTES.format('5_000_000')}",
     "vexlo.hourly(45.0, 10.0, times, minutes=1, jobs=2)", True),
    ("dataset", "compute_days", f"dates = {DAYS.format('100_000')}",
     "vexlo.dataset(np.linspace(-60, 60, 40), dates)", True),
]

# Only a hang fails this way (a call that never looks for signals is tried
# again and again): the test itself has no time limit to meet.
HANG_GUARD_SECONDS = 30


def interrupted_child(function, setup, call, inside):
    """Runs the child, sending SIGINT each time it enters the library, until it
    ends: its stdout lines, its stderr and its exit status."""
    script = CHILD.format(function=function, setup=setup, call=call, inside=inside)
    with tempfile.TemporaryFile(mode="w+") as errors:
        child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE,
                                 stderr=errors, text=True, env=os.environ.copy())
        # From the first signal on: the imports before it take what they take.
        guard = threading.Timer(HANG_GUARD_SECONDS, child.kill)
        lines = []
        try:
            for line in child.stdout:
                lines.append(line.strip())
                if line == "computing\n":
                    if guard.ident is None:
                        guard.start()
                    child.send_signal(signal.SIGINT)
            child.wait()
        finally:
            guard.cancel()
            if child.poll() is None:
                child.kill()
                child.wait()
        errors.seek(0)
        return lines, errors.read(), child.returncode


@pytest.mark.parametrize("name, function, setup, call, inside", CALLS, ids=[c[0] for c in CALLS])
def test_ctrl_c_stops_a_long_call(name, function, setup, call, inside):
    lines, err, status = interrupted_child(function, setup, call, inside)
    assert lines and lines[-1] == "interrupted", (lines[-5:], err[-2000:])
    assert "KeyboardInterrupt" in err
    # Python ends on an unhandled KeyboardInterrupt by SIGINT itself; the
    # guard's kill would be SIGKILL.
    assert status == -signal.SIGINT, (status, err[-2000:])


def test_a_grid_that_is_not_interrupted_is_whole():
    latitudes = np.linspace(-60, 60, 5000, dtype=np.float32)
    whole = vexlo.grid(latitudes, jobs=3)
    for row in (0, 2500, 4999):
        assert (whole["ra"][row] == vexlo.year(latitudes[row])["ra"]).all()


# --- The pieces give the bits of the whole ---

def test_a_long_series_is_its_years_bit_for_bit():
    # Daily dates of 60 years are many spans of a row; each year alone is one.
    dates = np.arange("1990-01-01", "2050-01-01", dtype="datetime64[D]")
    latitudes = np.array([-70.0, 0.0, 45.0, 89.0], dtype=np.float32)
    whole = vexlo.series(latitudes, dates, polar="nan", jobs=3)
    years = dates.astype("datetime64[Y]")
    for year in np.unique(years)[::7]:
        part = vexlo.series(latitudes, dates[years == year], polar="nan", jobs=1)
        for key in vexlo.QUANTITIES:
            assert (bits(whole[key][:, years == year]) == bits(part[key])).all(), (year, key)


def test_a_long_hourly_row_is_its_days_bit_for_bit():
    times = np.datetime64("2024-01-01T00:00") + np.arange(200_000, dtype="timedelta64[m]")
    whole = vexlo.hourly([16.22, -70.0], [-16.25, 100.0], times, minutes=1, polar="nan")
    for first in (0, 86_400, 199_000):
        part = vexlo.hourly([16.22, -70.0], [-16.25, 100.0], times[first:first + 1000],
                            minutes=1, polar="nan")
        assert (whole["doy"][first:first + 1000] == part["doy"]).all()
        for key in ("ra", "omega", "omega1", "omega2"):
            assert (bits(whole[key][:, first:first + 1000]) == bits(part[key])).all(), key


def test_calls_from_two_threads_at_once_each_give_their_bits():
    # One call at a time has the helper threads; one made meanwhile computes
    # on its own thread. Both are whole, whichever got them.
    latitudes = np.linspace(-60, 60, 2000, dtype=np.float32)
    dates = np.arange("2001-01-01", "2011-01-01", dtype="datetime64[D]")
    expected = {"grid": vexlo.grid(latitudes, jobs=1)["ra"],
                "series": vexlo.series(latitudes[::10], dates, jobs=1)["ra"]}
    got = {}
    start = threading.Barrier(2)

    def call(name, compute):
        start.wait()
        got[name] = [compute()["ra"] for _ in range(5)]

    threads = [threading.Thread(target=call, args=("grid", lambda: vexlo.grid(latitudes))),
               threading.Thread(target=call,
                                args=("series", lambda: vexlo.series(latitudes[::10], dates)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for name, results in got.items():
        for result in results:
            assert (bits(result) == bits(expected[name])).all(), name


def test_a_child_made_by_fork_computes_without_its_parent_s_helpers():
    # The helpers started here are not in the child: its calls start their own.
    latitudes = np.linspace(-60, 60, 3000, dtype=np.float32)
    expected = vexlo.grid(latitudes, jobs=4)["ra"]
    pid = os.fork()
    if pid == 0:
        same = (bits(vexlo.grid(latitudes, jobs=4)["ra"]) == bits(expected)).all()
        helpers = len(os.listdir("/proc/self/task")) - 1  # they stay for the next call
        os._exit(0 if same and helpers == 3 else 1)
    _, status = os.waitpid(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0


def test_the_first_stop_is_the_first_latitude_s_even_in_a_later_span():
    # 85 degrees has midnight sun on 20 April, at the first date; 70 degrees
    # only on 21 June, the last date, many spans later: the first latitude
    # in order is named, at its own first such date.
    dates = np.array(["2024-04-20"] + ["2024-03-20"] * 100_000 + ["2024-06-21"],
                     dtype="datetime64[D]")
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.series([70.0, 85.0], dates, polar="stop")
    error = raised.value
    assert (error.index, error.date, error.no_sunset) == (0, np.datetime64("2024-06-21"), True)
    assert error.latitude == float(np.float32(70.0))


def test_the_first_stop_of_hourly_is_the_first_station_s_even_in_a_later_span():
    times = np.concatenate([
        np.array(["2024-04-20T12:00"], dtype="datetime64[m]"),
        np.datetime64("2024-03-20T00:00") + (np.arange(100_000) % 1440).astype("timedelta64[m]"),
        np.array(["2024-06-21T12:00"], dtype="datetime64[m]"),
    ])
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.hourly([70.0, 85.0], 0.0, times, minutes=1, polar="stop")
    error = raised.value
    assert (error.index, error.day, error.no_sunset) == (0, 173, True)
