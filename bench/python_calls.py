#!/usr/bin/python3
"""The Python module's calls beside numpy, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_calls.py [RUNS]

Prints, for each size, the numpy peer's time over vexlo's (ra_numpy.py:
FAO-56 eq. 21 for days, eqs. 28-33 for hours, on the same latitudes and
dates), and vexlo.year's calls a second over those of numpy's year at one
latitude (python_grid.py), with the lanes in use and whether each figure
holds (series and hourly at least 2 times, year at least 12 times). Each
figure is the median of RUNS (default 7) runs taken by turns, so that a
change in the machine's load meets both alike; a small call is repeated
within a run until the run takes some milliseconds. Exits 1 when a figure
does not hold.
"""
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vexlo  # noqa: E402
from vexlo import _core  # noqa: E402
from python_grid import numpy_year_grid  # noqa: E402
from ra_numpy import ra_daily, ra_hourly  # noqa: E402

RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 7
# A run of a small call repeats it until it has taken this long.
RUN_SECONDS = 0.02


def repeats(f):
    """How many calls of f make a run of about RUN_SECONDS."""
    start = time.perf_counter()
    f()
    once = max(time.perf_counter() - start, 1e-7)
    return max(1, int(RUN_SECONDS / once))


def by_turns(contenders):
    """The median seconds of one call of each contender, runs taken by turns."""
    counts = {name: repeats(f) for name, f in contenders.items()}
    times = {name: [] for name in contenders}
    for _ in range(RUNS):
        for name, f in contenders.items():
            count = counts[name]
            start = time.perf_counter()
            for _ in range(count):
                f()
            times[name].append((time.perf_counter() - start) / count)
    return {name: statistics.median(t) for name, t in times.items()}


def latitudes(n):
    return np.linspace(-60.0, 60.0, n) if n > 1 else np.array([45.0])


def dates(years):
    return np.arange(np.datetime64("2001-01-01"), np.datetime64(f"{2001 + years}-01-01"))


def hours(years):
    first = np.datetime64("2001-01-01T00:00")
    return first + np.arange(0, years * 365 * 24 * 60, 60).astype("timedelta64[m]")


figures = []  # (what, value, bar)


def compare(what, vexlo_call, numpy_call, bar=2.0):
    t = by_turns({"vexlo": vexlo_call, "numpy": numpy_call})
    figures.append((what, t["numpy"] / t["vexlo"], bar, t["vexlo"], t["numpy"]))


for stations, years in ((1, 1), (21, 1), (721, 1), (1000, 10)):
    lat, days = latitudes(stations), dates(years)
    one = lat[0] if stations == 1 else lat
    compare(f"series {stations} x {years} year(s)", lambda: vexlo.series(one, days),
            lambda: ra_daily(lat, days))
for stations in (1, 21, 100):
    lat, starts = latitudes(stations), hours(1)
    lon = np.linspace(-170.0, 170.0, stations) if stations > 1 else np.array([10.0])
    one_lat = lat[0] if stations == 1 else lat
    one_lon = lon[0] if stations == 1 else lon
    compare(f"hourly {stations} x 1 year of hours", lambda: vexlo.hourly(one_lat, one_lon, starts),
            lambda: ra_hourly(lat, lon, starts))
single = np.array([45.0])
compare("year calls a second", lambda: vexlo.year(45.0), lambda: numpy_year_grid(single), 12.0)

print(f"lanes in use: {getattr(_core, 'LANES', '(not shown by this build)')}; {os.cpu_count()} processors; "
      f"load {os.getloadavg()[0]:.1f}; medians of {RUNS} runs by turns")
print(f"{'':34} {'vexlo s':>11} {'numpy s':>11} {'numpy/vexlo':>12}  bar")
status = 0
for what, value, bar, vexlo_s, numpy_s in figures:
    holds = value >= bar
    status = status or not holds
    print(f"{what:34} {vexlo_s:11.3e} {numpy_s:11.3e} {value:12.2f}  >= {bar:g} "
          f"{'holds' if holds else 'FAILS'}")
sys.exit(1 if status else 0)
