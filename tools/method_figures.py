#!/usr/bin/env python3
"""The figures of docs/method.md, made by running the built program.

Runs vexlo at a few latitudes, reads the reports, and sets the program's
values beside the FAO-56 equations (computed in double precision with exact
pi) and beside the published FAO-56 figures. The tables go between the
"<!-- figures: NAME -->" and "<!-- end figures -->" lines of the page.

    tools/method_figures.py --vexlo build/src/vexlo            print the tables
    tools/method_figures.py --vexlo build/src/vexlo --write docs/method.md
    tools/method_figures.py --vexlo build/src/vexlo --check docs/method.md

--check exits 1 when the page's tables differ from what the program gives now.
Python standard library only.
"""

import argparse
import difflib
import math
import os
import re
import subprocess
import sys
import tempfile

DAYS = 365
GSC_DAILY = 24 * 60 / math.pi * 0.0820  # MJ m-2 day-1, FAO-56 eq. 21

# FAO-56 Annex 2, mid-month days and the published values.
MID_MONTH_DAYS = [15, 46, 74, 105, 135, 166, 196, 227, 258, 288, 319, 349]
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
TABLE_2_6_RA = {
    0: [36.2, 37.5, 37.9, 36.8, 34.8, 33.4, 33.9, 35.7, 37.2, 37.4, 36.3, 35.6],
    20: [26.8, 30.6, 34.7, 37.9, 39.3, 39.5, 39.3, 38.3, 35.8, 31.8, 27.7, 25.6],
    40: [15.0, 20.4, 27.2, 34.7, 39.7, 41.9, 40.8, 36.7, 30.0, 22.5, 16.3, 13.6],
}
TABLE_2_7_N_40 = [9.5, 10.5, 11.7, 13.1, 14.2, 14.8, 14.6, 13.6, 12.2, 10.9, 9.7, 9.2]

# FAO-56 Examples 8 and 9: 20 degrees south, 3 September (day 246).
EXAMPLE_8 = {"DR": "0.985", "DELTA": "0.120", "OMEGA": "1.527", "H": "11.7", "RA": "32.2"}

YEAR_LATITUDES = [-60, -40, -20, 0, 20, 40, 60, 66.5]
FIRST = [("DOY", 0, 5), ("RA", 5, 15), ("LATITUDE", 17, 27), ("DR", 27, 37),
         ("DELTA", 37, 47), ("A", 47, 57), ("OMEGA", 57, 67), ("H", 67, 77),
         ("SUMH", 77, 87), ("B", 87, 97)]


def run_program(vexlo, latitude):
    """The first table of a run at `latitude`, as the report's field texts."""
    with tempfile.TemporaryDirectory(prefix="vexlo-method.") as work:
        status = subprocess.run([vexlo], input=f"{latitude}\n", text=True, cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=60).returncode
        if status != 3:
            sys.exit(f"vexlo at latitude {latitude} exited with {status}, not 3")
        with open(os.path.join(work, "VEXLO.OUT"), encoding="ascii") as report:
            records = [line.rstrip("\r\n") for line in report]
    return [{name: record[a:b].strip() for name, a, b in FIRST} for record in records[2:367]]


def fao56(latitude, day, declination="eq24"):
    """dr, delta, omega_s, N and Ra of FAO-56 eqs. 23, 24 (or Cooper's form),
    25, 34 and 21, in double precision with exact pi."""
    phi = math.radians(latitude)
    dr = 1 + 0.033 * math.cos(2 * math.pi * day / DAYS)
    if declination == "eq24":
        delta = 0.409 * math.sin(2 * math.pi * day / DAYS - 1.39)
    else:  # Cooper (1969), 23.45 degrees written as 0.4093 rad
        delta = 0.4093 * math.sin(2 * math.pi * (284 + day) / DAYS)
    omega = math.acos(-math.tan(phi) * math.tan(delta))
    n = 24 / math.pi * omega
    ra = GSC_DAILY * dr * (omega * math.sin(phi) * math.sin(delta)
                           + math.cos(phi) * math.cos(delta) * math.sin(omega))
    return {"DR": dr, "DELTA": delta, "OMEGA": omega, "H": n, "RA": ra}


def worked_example(vexlo):
    row = run_program(vexlo, -20)[245]
    assert row["DOY"] == "246"
    lines = ["| Quantity | Unit | vexlo, report | FAO-56 Examples 8 and 9 |",
             "|---|---|---|---|"]
    units = {"DR": "", "DELTA": "rad", "OMEGA": "rad", "H": "hours", "RA": "MJ m⁻² day⁻¹"}
    names = {"DR": "DR (d<sub>r</sub>)", "DELTA": "DELTA (δ)", "OMEGA": "OMEGA (ω<sub>s</sub>)",
             "H": "H (N)", "RA": "RA (R<sub>a</sub>)"}
    for name in ("DR", "DELTA", "OMEGA", "H", "RA"):
        lines.append(f"| {names[name]} | {units[name]} | {row[name]} | {EXAMPLE_8[name]} |")
    return lines


def annex_rows(vexlo):
    lines = ["| Latitude, quantity | " + " | ".join(MONTHS) + " |",
             "|---|" + "---|" * len(MONTHS)]
    rows = {latitude: run_program(vexlo, latitude) for latitude in (0, 20, 40)}
    from_table, from_equation = [], []
    for latitude, published in TABLE_2_6_RA.items():
        for day, value in zip(MID_MONTH_DAYS, published):
            program = float(rows[latitude][day - 1]["RA"])
            from_table.append(abs(program - value))
            from_equation.append(abs(program - fao56(latitude, day)["RA"]))
        name = "0°" if latitude == 0 else f"{latitude}°N"
        program = [rows[latitude][day - 1]["RA"] for day in MID_MONTH_DAYS]
        lines.append(f"| {name}, RA, vexlo | " + " | ".join(program) + " |")
        equation = [fao56(latitude, day)["RA"] for day in MID_MONTH_DAYS]
        lines.append(f"| {name}, R<sub>a</sub>, eq. 21 | "
                     + " | ".join(f"{v:.3f}" for v in equation) + " |")
        lines.append(f"| {name}, R<sub>a</sub>, Table 2.6 | "
                     + " | ".join(f"{v:.1f}" for v in published) + " |")
    program = [rows[40][day - 1]["H"] for day in MID_MONTH_DAYS]
    lines.append("| 40°N, H, vexlo | " + " | ".join(program) + " |")
    equation = [fao56(40, day)["H"] for day in MID_MONTH_DAYS]
    lines.append("| 40°N, N, eq. 34 | " + " | ".join(f"{v:.3f}" for v in equation) + " |")
    lines.append("| 40°N, N, Table 2.7 | " + " | ".join(f"{v:.1f}" for v in TABLE_2_7_N_40) + " |")
    hours = [abs(float(rows[40][day - 1]["H"]) - value)
             for day, value in zip(MID_MONTH_DAYS, TABLE_2_7_N_40)]
    lines += ["", f"Over these 36 values RA differs from Table 2.6 by at most {max(from_table):.3f}"
              f" MJ m⁻² day⁻¹ and from eq. 21 with eq. 24 by at most {max(from_equation):.3f};"
              f" H at 40°N differs from Table 2.7 by at most {max(hours):.3f} hours."]
    return lines


def largest_difference(rows, latitude, name, declination):
    worst_day, worst = 0, -1.0
    for row in rows:
        day = int(row["DOY"])
        difference = abs(float(row[name]) - fao56(latitude, day, declination)[name])
        if difference > worst:
            worst_day, worst = day, difference
    return worst, worst_day


def year_differences(vexlo):
    lines = ["| Latitude | DELTA − eq. 24 | OMEGA − eq. 25 | H − eq. 34 (hours) | "
             "RA − eq. 21 (MJ m⁻² day⁻¹) | RA − eq. 21 with Cooper's δ |",
             "|---|---|---|---|---|---|"]
    for latitude in YEAR_LATITUDES:
        rows = run_program(vexlo, latitude)
        cells = []
        for name, declination in (("DELTA", "eq24"), ("OMEGA", "eq24"), ("H", "eq24"),
                                  ("RA", "eq24"), ("RA", "cooper")):
            worst, day = largest_difference(rows, latitude, name, declination)
            cells.append(f"{worst:.4f} (day {day})")
        lines.append(f"| {latitude:g}° | " + " | ".join(cells) + " |")
    return lines


def cooper_residuals(vexlo):
    """With Cooper's declination in the FAO-56 equations, what is left is the
    report's rounding to 3 decimals and the program's constants."""
    worst = {name: 0.0 for name in ("DR", "DELTA", "OMEGA", "H", "RA")}
    for latitude in YEAR_LATITUDES:
        for row in run_program(vexlo, latitude):
            exact = fao56(latitude, int(row["DOY"]), "cooper")
            for name in worst:
                worst[name] = max(worst[name], abs(float(row[name]) - exact[name]))
    lines = ["| Quantity | DR | DELTA | OMEGA | H | RA |", "|---|---|---|---|---|---|"]
    lines.append("| largest difference | " + " | ".join(f"{worst[n]:.4f}" for n in worst) + " |")
    return lines


def declination_forms(vexlo):
    """Cooper's form against eq. 24, both in double precision: how far apart
    the two formulas themselves are, whatever program computes them."""
    del vexlo  # the formulas only
    worst_day, worst = max(((day, abs(fao56(0, day, "cooper")["DELTA"] - fao56(0, day)["DELTA"]))
                            for day in range(1, DAYS + 1)), key=lambda pair: pair[1])
    return [f"Cooper's form and eq. 24, both in double precision, differ by at most "
            f"{worst:.4f} rad ({math.degrees(worst):.2f}°), on day {worst_day}."]


GENERATORS = {
    "worked-example": worked_example,
    "annex": annex_rows,
    "year": year_differences,
    "cooper": cooper_residuals,
    "declination": declination_forms,
}
# A block keeps the indentation of its opening line (inside a list item).
BLOCK = re.compile(r"^([ \t]*)<!-- figures: (\S+) -->\n(.*?)^\1<!-- end figures -->", re.S | re.M)


def fill(page, vexlo):
    def replace(match):
        indent, name = match.group(1), match.group(2)
        if name not in GENERATORS:
            sys.exit(f"unknown figures block {name!r}")
        lines = [indent + line if line else line for line in GENERATORS[name](vexlo)]
        return (f"{indent}<!-- figures: {name} -->\n" + "\n".join(lines) + "\n"
                f"{indent}<!-- end figures -->")

    return BLOCK.sub(replace, page)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vexlo", required=True, help="the built program")
    action = parser.add_mutually_exclusive_group()
    action.add_argument("--write", metavar="PAGE", help="fill the page's tables in place")
    action.add_argument("--check", metavar="PAGE", help="compare the page's tables")
    args = parser.parse_args()
    vexlo = os.path.abspath(args.vexlo)

    if not args.write and not args.check:
        for name, generate in GENERATORS.items():
            print(f"<!-- figures: {name} -->", *generate(vexlo), "<!-- end figures -->\n",
                  sep="\n")
        return 0
    path = args.write or args.check
    with open(path, encoding="utf-8") as f:
        page = f.read()
    found = {match.group(2) for match in BLOCK.finditer(page)}
    if found != set(GENERATORS):
        sys.exit(f"{path}: figures blocks {sorted(found)}, expected {sorted(GENERATORS)}")
    filled = fill(page, vexlo)
    if args.write:
        with open(path, "w", encoding="utf-8") as f:
            f.write(filled)
        return 0
    if filled != page:
        sys.stdout.writelines(difflib.unified_diff(page.splitlines(True), filled.splitlines(True),
                                                   path, "from the program"))
        return 1
    print(f"{path}: the figures are the program's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
