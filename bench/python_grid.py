#!/usr/bin/python3
"""vexlo.grid against the same formulas vectorised in numpy.

Both compute every quantity of the year (ra, dr, delta, a, omega, h, sumh,
b, p) for the 18,001 latitudes of -90 to 90 in steps of 0.01 degrees, the
polar days clipped; nothing is written. numpy works in float64 and clips the
cosine of the sunset hour angle before the arc cosine, as Python tools of
the trade do. The two are timed by turns in one run, so a change in the
machine's load meets both alike; the figure of each is its median.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_grid.py [--runs N] [--jobs N]
"""

import argparse
import os
import statistics
import time

import numpy as np

import vexlo


def numpy_year_grid(latitudes):
    """FAO-56's formulas for (latitudes x 365) days, float64."""
    doy = np.arange(1, 366, dtype=np.float64)
    phi = np.pi * latitudes[:, None] / 180.0
    dr = 1.0 + 0.033 * np.cos(2.0 * np.pi * doy / 365.0)
    delta = 0.4093 * np.sin(2.0 * np.pi * (284.0 + doy) / 365.0)
    a = -np.tan(phi) * np.tan(delta)
    omega = np.arccos(np.clip(a, -1.0, 1.0))
    h = 24.0 * omega / np.pi
    sumh = np.cumsum(h, axis=1)
    b = omega * np.sin(phi) * np.sin(delta) + np.cos(phi) * np.cos(delta) * np.sin(omega)
    ra = 37.586 * dr * b
    p = 100.0 * h / sumh[:, -1:]
    return {"ra": ra, "dr": dr, "delta": delta, "a": a, "omega": omega, "h": h,
            "sumh": sumh, "b": b, "p": p}


def timed(compute):
    start = time.perf_counter()
    result = compute()
    elapsed = time.perf_counter() - start
    del result  # freeing is not part of the computation
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="timed runs of each (default 7)")
    parser.add_argument("--jobs", type=int, default=None,
                        help="threads for vexlo.grid (default: the number of processors)")
    args = parser.parse_args()

    latitudes = np.linspace(-90.0, 90.0, 18001)  # exactly -90, -89.99, ..., 90 as binary64
    contenders = {
        "vexlo.grid": lambda: vexlo.grid(latitudes, jobs=args.jobs),
        "numpy": lambda: numpy_year_grid(latitudes),
    }
    for compute in contenders.values():  # warm-up: page the libraries and the allocator in
        timed(compute)
    times = {name: [] for name in contenders}
    for _ in range(args.runs):
        for name, compute in contenders.items():
            times[name].append(timed(compute))

    jobs = args.jobs or os.cpu_count()
    print(f"18,001 latitudes x 365 days, every quantity, polar days clipped")
    print(f"(median of {args.runs} runs by turns; vexlo.grid with jobs={args.jobs} "
          f"on {os.cpu_count()} processors; load average {os.getloadavg()[0]:.1f})")
    print()
    print(f"{'':12} {'median s':>10} {'best s':>10}")
    medians = {}
    for name, values in times.items():
        medians[name] = statistics.median(values)
        print(f"{name:12} {medians[name]:10.3f} {min(values):10.3f}")
    print(f"{'numpy/vexlo':12} {medians['numpy'] / medians['vexlo.grid']:9.1f}x")


if __name__ == "__main__":
    main()
