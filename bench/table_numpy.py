#!/usr/bin/python3
"""The computation of vexlo-table in numpy, for a benchmark beside it.

    /usr/bin/python3 bench/table_numpy.py START STOP STEP > table.csv

Computes the same formulas as vexlo-table (single-precision quantities,
double-precision operations, days without sunrise or sunset clipped) for the
latitudes START, START+STEP, ... up to STOP, and writes the same columns as
CSV with numpy.savetxt, a block of latitudes at a time, so that memory stays
small as it does for vexlo-table. Values are written with "%.9g", which reads
back as the same single-precision number.
"""
import sys
from decimal import Decimal

import numpy as np

f32, f64 = np.float32, np.float64
N = 365
COLUMNS = "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p"
FORMATS = ["%.9g", "%d"] + ["%.9g"] * 9
LATITUDES_PER_BLOCK = 500


def const(literal):
    """The single nearest to the literal, widened exactly."""
    return f64(f32(literal))


PI, HALF_CIRCLE = const(3.14159), const(180.0)
TWO_PI_DR, ECCENTRICITY = const(6.283185), const(0.033)
TWO_PI_DELTA, OBLIQUITY = const(6.28318), const(0.4093)
ONE, HALF_PI, HOURS, RADIATION, PERCENT = (
    const(1.0), const(1.570795), const(24.0), const(37.586), const(100.0))


def single(values):
    """Rounded to single precision and widened again, as an assignment does."""
    return values.astype(f32).astype(f64)


def grid(start, stop, step):
    """The latitudes of START:STOP:STEP, computed in decimal."""
    start, stop, step = Decimal(start), Decimal(stop), Decimal(step)
    count = int((stop - start) / step) + 1
    return np.array([float(start + i * step) for i in range(count)], dtype=f32)


def year(latitudes):
    """Every column of every day, for a block of latitudes: (latitudes, 365) arrays."""
    lat = latitudes.astype(f64)[:, None]
    doy = np.arange(1, N + 1, dtype=f64)[None, :]
    phi = single(PI * lat / HALF_CIRCLE)
    sin_phi, cos_phi = single(np.sin(phi)), single(np.cos(phi))
    x = single(doy * TWO_PI_DR / N)
    dr = single(ECCENTRICITY * single(np.cos(x)) + ONE)
    y = single((doy + 284) * TWO_PI_DELTA / N)
    delta = single(OBLIQUITY * single(np.sin(y)))
    sin_delta, cos_delta = single(np.sin(delta)), single(np.cos(delta))
    a = single(-((sin_phi / cos_phi) * (sin_delta / cos_delta)))
    q = single(ONE - a * a)
    polar = q < 0
    with np.errstate(invalid="ignore", divide="ignore"):
        s = single(np.sqrt(np.where(polar, 0.0, q)))
        r = single(a / s)
        omega = single(HALF_PI - single(np.arctan(r)))
    omega = np.where(polar, np.where(a > 0, 0.0, PI), omega)
    h = single(HOURS * omega / PI)
    sumh = np.cumsum(h.astype(f32), axis=1, dtype=f32).astype(f64)
    b = single((sin_phi * omega) * sin_delta + (cos_phi * cos_delta) * single(np.sin(omega)))
    ra = single((RADIATION * dr) * b)
    p = single(h / sumh[:, -1:] * PERCENT)
    columns = np.broadcast_arrays(lat, doy, ra, dr, delta, a, omega, h, sumh, b, p)
    return np.stack(columns, axis=-1).reshape(-1, len(columns))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: table_numpy.py START STOP STEP")
    latitudes = grid(*sys.argv[1:])
    out = sys.stdout
    out.write(COLUMNS + "\n")
    for first in range(0, len(latitudes), LATITUDES_PER_BLOCK):
        rows = year(latitudes[first:first + LATITUDES_PER_BLOCK])
        np.savetxt(out, rows, fmt=FORMATS, delimiter=",")
    out.flush()


if __name__ == "__main__":
    main()
