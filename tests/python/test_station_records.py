"""vexlo-table --weather on real station records, in their networks' own units
and missing markers, against the independent numpy evaluation of the
published equations (bench/et0_numpy.py) fed with the same inputs converted
here from the units' definitions.

Ra and N (daily) and Ra (hourly) are vexlo's own columns handed to numpy, so
that only the chain beyond them is compared. The records are described in
tests/data/weather/README.md.
"""

import csv
import io
import os
import subprocess
import sys

import pytest

np = pytest.importorskip("numpy")

from conftest import REPOSITORY  # noqa: E402

sys.path.insert(0, str(REPOSITORY / "bench"))
import et0_numpy  # noqa: E402

WEATHER = REPOSITORY / "tests" / "data" / "weather"
RELATIVE = 1e-12
ABSOLUTE = 1e-15  # mm, MJ m-2 or kPa: terms that cancel to about zero

MPH = 0.44704  # m s-1, exactly (an international mile of 1609.344 m per hour)

SITKA = WEATHER / "sitka_airport_2018.csv"
SITKA_STATION = ["--latitude=57.05", "--elevation=5", "--rename=AWND=uz", "--wind-height=10",
                 "--input-units=uz=mph,tmax=degF,tmin=degF"]

JOKIOINEN = WEATHER / "fmi_jokioinen_2013_07.csv"
JOKIOINEN_STATION = ["--latitude=60.81", "--longitude=23.5", "--elevation=104",
                     "--utc-offset=+00:00", "--wind-height=10", "--missing=-999",
                     "--rename=yyyy=year,mo=month,dd=day,hh=hour,Tair=t,RH=rh,Rg=rs,U=uz",
                     "--input-units=rs=W/m2"]


def table_program():
    path = os.environ.get("VEXLO_TABLE_BINARY")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("VEXLO_TABLE_BINARY names no vexlo-table")
    return path


def run(*args, expect=0):
    done = subprocess.run([table_program(), *args], capture_output=True, text=True)
    assert done.returncode == expect, done.stderr
    return done


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text)))


def column(rows, name):
    return np.array([float(r[name]) if r[name] != "" else np.nan for r in rows])


def worst(ours, theirs):
    """The largest relative difference, after asserting every value is within
    the tolerance (NaN where both are NaN)."""
    ours, theirs = np.asarray(ours), np.asarray(theirs)
    assert (np.isnan(ours) == np.isnan(theirs)).all()
    both = ~np.isnan(ours)
    np.testing.assert_allclose(ours[both], theirs[both], rtol=RELATIVE, atol=ABSOLUTE)
    scale = np.maximum(np.abs(theirs[both]), ABSOLUTE)
    return float(np.max(np.abs(ours[both] - theirs[both]) / scale)) if both.any() else 0.0


def sitka_inputs():
    with open(SITKA, newline="") as f:
        rows = list(csv.DictReader(f))
    fahrenheit = lambda name: (np.array([float(r[name]) for r in rows]) - 32) * 5 / 9  # noqa: E731
    doy = np.array([int(np.datetime64(r["DATE"], "D").astype(object).strftime("%j"))
                    for r in rows], dtype=np.float64)
    return dict(dates=[r["DATE"] for r in rows], tmax=fahrenheit("TMAX"), tmin=fahrenheit("TMIN"),
                wind=np.array([float(r["AWND"]) for r in rows]) * MPH, doy=doy)


TERMS = ["pressure", "gamma", "es", "ea", "slope", "u2", "rs", "rso", "fcd", "rns", "rnl", "rn"]


def test_sitka_hargreaves_matches_the_published_equation():
    given = sitka_inputs()
    rows = rows_of(run(f"--weather={SITKA}", *SITKA_STATION, "--et=hargreaves",
                       "--columns=date,et0_hargreaves,ra,n_max,flags").stdout)
    # One row for every record, in the file's order, the two-day gap kept as it is.
    assert [r["date"] for r in rows] == given["dates"]
    assert all(r["flags"] == "" for r in rows)
    theirs = et0_numpy.daily("hargreaves", given["tmax"], given["tmin"], given["doy"], 57.05, 5.0,
                             ra=column(rows, "ra"), n_max=column(rows, "n_max"))
    print("sitka hargreaves worst relative difference:",
          worst(column(rows, "et0_hargreaves"), theirs["et"]))


def test_sitka_estimates_are_flagged_and_match_the_published_estimates():
    given = sitka_inputs()
    rows = rows_of(run(f"--weather={SITKA}", *SITKA_STATION, "--et=fao56,short", "--estimate",
                       "--columns=date,et0_fao56,etos,ra,n_max," + ",".join(TERMS) + ",flags").stdout)
    assert [r["date"] for r in rows] == given["dates"]
    assert all(r["flags"] == "estimated:rs;estimated:ea" for r in rows)
    ra = column(rows, "ra")
    # FAO-56 eq. 50 with kRs 0.16 and ea at the dew point Tmin - Ko, Ko 0.
    rs = 0.16 * np.sqrt(given["tmax"] - given["tmin"]) * ra
    common = dict(tdew=given["tmin"], rs=rs, wind=given["wind"], wind_height=10.0, ra=ra,
                  n_max=column(rows, "n_max"))
    fao = et0_numpy.daily("fao56", given["tmax"], given["tmin"], given["doy"], 57.05, 5.0, **common)
    short = et0_numpy.daily("short", given["tmax"], given["tmin"], given["doy"], 57.05, 5.0,
                            **common)
    print("sitka fao56 worst:", worst(column(rows, "et0_fao56"), fao["et"]))
    print("sitka short worst:", worst(column(rows, "etos"), short["et"]))
    for term in TERMS:
        print(f"sitka {term} worst:", worst(column(rows, term), fao[term]))


def test_sitka_without_estimates_leaves_et_empty_and_counts_the_rows():
    given = sitka_inputs()
    done = run(f"--weather={SITKA}", *SITKA_STATION, "--et=fao56", "--columns=date,et0_fao56,flags")
    rows = rows_of(done.stdout)
    assert [r["date"] for r in rows] == given["dates"]
    assert all(r["et0_fao56"] == "" and r["flags"] == "missing:ea;missing:rs" for r in rows)
    assert done.stderr == (f"vexlo-table: {SITKA}: 363 of 363 rows without et0_fao56 "
                           "(missing: ea 363, rs 363)\n")


def jokioinen_cleaned(tmp_path):
    """The record with its night-time pyranometer offsets (small negative
    Rg) set to 0, as a user must before vexlo takes it."""
    lines = JOKIOINEN.read_text().splitlines(keepends=True)
    header = lines[0].rstrip("\n").split(",")
    rg = header.index("Rg")
    out = [lines[0]]
    for line in lines[1:]:
        fields = line.rstrip("\n").split(",")
        if float(fields[rg]) < 0:
            fields[rg] = "0"
        out.append(",".join(fields) + "\n")
    path = tmp_path / JOKIOINEN.name
    path.write_text("".join(out))
    return path, [line.rstrip("\n").split(",") for line in out[1:]], header


def test_jokioinen_raw_night_radiation_is_refused_at_its_line():
    done = run(f"--weather={JOKIOINEN}", *JOKIOINEN_STATION, "--et=short", expect=2)
    assert done.stdout == ""
    assert done.stderr == (f"vexlo-table: {JOKIOINEN}, line 2, column 'Rg': "
                           "negative radiation '-3'\n")


@pytest.mark.parametrize("method", ["short", "fao56"])
def test_jokioinen_hours_match_the_published_equations(tmp_path, method):
    path, records, header = jokioinen_cleaned(tmp_path)
    name = {"short": "etos", "fao56": "et0_fao56"}[method]
    rows = rows_of(run(f"--weather={path}", *JOKIOINEN_STATION, f"--et={method}",
                       f"--columns=time,{name},ra," + ",".join(TERMS + ["g"]) + ",flags").stdout)
    at = {key: header.index(key) for key in ("yyyy", "mo", "dd", "hh", "Tair", "RH", "Rg", "U")}
    stamps = [f"{int(r[at['yyyy']]):04d}-{int(r[at['mo']]):02d}-{int(r[at['dd']]):02d}"
              f"T{int(r[at['hh']]):02d}:00Z" for r in records]
    assert [r["time"] for r in rows] == stamps
    value = lambda key: np.array([float(r[at[key]]) for r in records])  # noqa: E731
    days = np.array([np.datetime64(s[:10], "D") for s in stamps])
    doy = (days - days.astype("datetime64[Y]")).astype(np.float64) + 1
    minute = value("hh") * 60
    # W m-2 over the hour: 3600 s x 1e-6 MJ J-1.
    theirs = et0_numpy.hourly(method, value("Tair"), 2013, doy, minute, 60.81, 23.5, 104.0,
                              rh=value("RH"), rs=value("Rg") * 0.0036, wind=value("U"),
                              wind_height=10.0, ra=column(rows, "ra"))
    carried = np.array(["fcd_carried" in r["flags"].split(";") for r in rows])
    assert (carried == theirs["fcd_carried"]).all()
    print(f"jokioinen {method} worst:", worst(column(rows, name), theirs["et"]))
    for term in TERMS + ["g"]:
        print(f"jokioinen {method} {term} worst:", worst(column(rows, term), theirs[term]))


def test_a_letter_in_a_temperature_ends_the_table_after_the_rows_before_it(tmp_path):
    lines = SITKA.read_text().splitlines(keepends=True)
    line = 101  # the file's line number (the header is line 1)
    fields = list(csv.reader([lines[line - 1]]))[0]
    tmax, tmin = fields[8], fields[9]
    bad = tmax[0] + "x" + tmax[1:]
    lines[line - 1] = lines[line - 1].replace(f',"{tmax}","{tmin}",', f',"{bad}","{tmin}",', 1)
    assert list(csv.reader([lines[line - 1]]))[0][8] == bad
    path = tmp_path / "sitka_broken.csv"
    path.write_text("".join(lines))
    whole = run(f"--weather={SITKA}", *SITKA_STATION, "--et=hargreaves").stdout.splitlines()
    done = run(f"--weather={path}", *SITKA_STATION, "--et=hargreaves", expect=2)
    assert done.stderr == (f"vexlo-table: {path}, line {line}, column 'TMAX': "
                           f"not a number '{bad}'\n")
    # The header and every row before the bad one, written in full.
    assert done.stdout.splitlines() == whole[:line - 1]
