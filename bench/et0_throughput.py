#!/usr/bin/python3
"""Reference evapotranspiration of 1,000 stations over 10 years, timed.

Three figures, each the median of interleaved runs so that a change in the
machine's load meets both sides alike:

  module   vexlo.et0 over the (stations x days) arrays against the numpy
           evaluation of the same equations over the same arrays
           (bench/et0_numpy.py, the form in which pyet and RefET compute
           it), on all threads and with jobs=1;
  table    vexlo-table --weather over the same rows as one CSV file against
           reading that file into pandas with read_csv.

    PYTHONPATH=build/python /usr/bin/python3 bench/et0_throughput.py \\
        [--table build/src/table/vexlo-table] [--runs N] [--stations N] [--years N]

The goals: the module at least 20 times numpy on all threads and 3 times on
one, the table at most 2 times read_csv. Exits 1 when one is missed.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import et0_numpy  # noqa: E402
import vexlo  # noqa: E402

METHOD = "short"


def weather(stations, years):
    """A deterministic daily record of every station: (latitudes, columns)."""
    rng = np.random.default_rng(7)
    days = np.arange(np.datetime64("2001-01-01"), np.datetime64(f"{2001 + years}-01-01"))
    shape = (stations, days.size)
    tmax = np.round(rng.uniform(5, 35, shape), 1)
    columns = {
        "date": days,
        "tmax": tmax,
        "tmin": np.round(tmax - rng.uniform(3, 15, shape), 1),
        "rhmax": np.round(rng.uniform(60, 100, shape), 0),
        "rhmin": np.round(rng.uniform(15, 60, shape), 0),
        "rs": np.round(rng.uniform(2, 30, shape), 2),
        "uz": np.round(rng.uniform(0.3, 8, shape), 1),
    }
    latitudes = np.round(rng.uniform(-60, 60, stations), 2)
    return latitudes, columns


def day_of_year(days):
    years = days.astype("datetime64[Y]")
    return (days - years).astype(np.int64) + 1


def numpy_peer(latitudes, columns):
    doy = day_of_year(columns["date"])[None, :]
    return et0_numpy.daily(METHOD, columns["tmax"], columns["tmin"], doy, latitudes[:, None],
                           200.0, rhmax=columns["rhmax"], rhmin=columns["rhmin"],
                           rs=columns["rs"], wind=columns["uz"], wind_height=10.0)["et"]


def module(latitudes, columns, jobs):
    return vexlo.et0(columns, latitude=latitudes, elevation=200.0, wind_height=10.0,
                     methods=(METHOD,), jobs=jobs)


def write_csv(path, latitudes, columns):
    """The rows station by station, with the station file beside it."""
    stations = len(latitudes)
    dates = columns["date"].astype(str)
    with open(path, "w") as out:
        out.write("id,date,tmax,tmin,rhmax,rhmin,rs,uz\n")
        for s in range(stations):
            block = np.column_stack([np.full(dates.size, f"s{s}"), dates] + [
                columns[k][s].astype(str) for k in ("tmax", "tmin", "rhmax", "rhmin", "rs", "uz")])
            out.write("\n".join(",".join(row) for row in block))
            out.write("\n")
    with open(path + ".stations", "w") as out:
        out.write("id,lat,lon,elevation,wind_height\n")
        for s, lat in enumerate(latitudes):
            out.write(f"s{s},{lat},0,200,10\n")


def timed(function):
    started = time.perf_counter()
    function()
    return time.perf_counter() - started


def interleaved(runs, contenders):
    times = {name: [] for name in contenders}
    for _ in range(runs):
        for name, function in contenders.items():
            times[name].append(timed(function))
    return {name: statistics.median(t) for name, t in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--stations", type=int, default=1000)
    parser.add_argument("--years", type=int, default=10)
    parser.add_argument("--table", help="the vexlo-table to time over the same rows as CSV")
    args = parser.parse_args()

    latitudes, columns = weather(args.stations, args.years)
    rows = latitudes.size * columns["date"].size
    print(f"{args.stations} stations x {columns['date'].size} days = {rows} rows, "
          f"lanes {vexlo._core.LANES}, {os.cpu_count()} processors")
    held = True
    medians = interleaved(args.runs, {
        "numpy": lambda: numpy_peer(latitudes, columns),
        "vexlo.et0": lambda: module(latitudes, columns, None),
        "vexlo.et0 jobs=1": lambda: module(latitudes, columns, 1),
    })
    for name in ("vexlo.et0", "vexlo.et0 jobs=1"):
        goal = 20 if name == "vexlo.et0" else 3
        ratio = medians["numpy"] / medians[name]
        held &= ratio >= goal
        print(f"{name:18} {medians[name]:.3f} s, numpy {medians['numpy']:.3f} s: "
              f"{ratio:.1f} times (goal {goal}) {'holds' if ratio >= goal else 'MISSED'}")

    if args.table:
        import pandas as pd
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "weather.csv")
            write_csv(path, latitudes, columns)
            command = [args.table, f"--weather={path}", f"--stations={path}.stations",
                       f"--et={METHOD}"]
            def table():
                with open(os.path.join(work, "out.csv"), "wb") as out:
                    subprocess.run(command, stdout=out, check=True)
            medians = interleaved(args.runs, {"read_csv": lambda: pd.read_csv(path),
                                              "vexlo-table": table})
            ratio = medians["vexlo-table"] / medians["read_csv"]
            held &= ratio <= 2
            print(f"vexlo-table        {medians['vexlo-table']:.3f} s, read_csv "
                  f"{medians['read_csv']:.3f} s: {ratio:.2f} times (goal at most 2) "
                  f"{'holds' if ratio <= 2 else 'MISSED'} ({os.path.getsize(path)} bytes)")
    sys.exit(0 if held else 1)


if __name__ == "__main__":
    main()
