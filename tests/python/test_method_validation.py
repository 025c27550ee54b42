"""The validation table of docs/method.md is what the library gives: FAO-56
eqs. 21 to 25 and 34 in binary64 with eq. 24, against vexlo.series over 2024
at 70 and 80 degrees under either declination."""

import re

import numpy as np

import vexlo
from conftest import REPOSITORY

QUANTITIES = ("dr", "delta", "omega", "h", "ra")


def fao56(latitude, J):
    """Eqs. 21 to 25 and 34 in binary64 with exact pi; omega 0 or pi on polar days."""
    phi = np.pi / 180 * np.float64(np.float32(latitude))
    dr = 1 + 0.033 * np.cos(2 * np.pi * J / 365)
    delta = 0.409 * np.sin(2 * np.pi * J / 365 - 1.39)
    a = -np.tan(phi) * np.tan(delta)
    omega = np.where(a >= 1, 0.0, np.where(a <= -1, np.pi, np.arccos(np.clip(a, -1, 1))))
    ra = (24 * 60 / np.pi * 0.0820 * dr
          * (omega * np.sin(phi) * np.sin(delta) + np.cos(phi) * np.cos(delta) * np.sin(omega)))
    return {"dr": dr, "delta": delta, "omega": omega, "h": 24 / np.pi * omega, "ra": ra}


def validation_rows():
    dates = np.arange("2024-01-01", "2025-01-01", dtype="datetime64[D]")
    J = np.arange(1, 367)
    rows = []
    for declination in ("fao56", "cooper"):
        for latitude in (70, 80):
            got = vexlo.series(latitude, dates, declination=declination)
            expected = fao56(latitude, J)
            cells = []
            for key in QUANTITIES:
                difference = np.abs(got[key].astype(np.float64) - expected[key])
                cells.append(f"{difference.max():.1e} (day {difference.argmax() + 1})")
            rows.append(f"| {declination} | {latitude}° | " + " | ".join(cells) + " |")
    return rows


def test_the_validation_table_is_the_librarys():
    text = (REPOSITORY / "docs" / "method.md").read_text()
    block = re.search(r"<!-- validation -->\n(.*?)<!-- end validation -->", text, re.S)
    assert block, "docs/method.md has no validation table"
    table = [line for line in block[1].splitlines() if line.startswith("| ")][1:]
    assert table == validation_rows()
