"""The evapotranspiration library against an independent numpy evaluation of
the same published equations (bench/et0_numpy.py) over a synthetic station
year: every term and every ET within a relative 1e-12.

The library's terms come from the test program et_columns_dump (named by
VEXLO_ET_COLUMNS_DUMP); its binary32 Ra, N and sin(beta) are handed to numpy,
which computes everything else itself.
"""

import io
import subprocess
import sys

import pytest

np = pytest.importorskip("numpy")

from conftest import REPOSITORY, program

sys.path.insert(0, str(REPOSITORY / "bench"))
import et0_numpy  # noqa: E402

RELATIVE = 1e-12
ABSOLUTE = 1e-15  # MJ m-2, kPa or mm: terms that cancel to about zero

LATITUDE, LONGITUDE, ELEVATION, WIND_HEIGHT = 38.53, -121.78, 18.0, 10.0
PACIFIC = -480  # the station's standard clock, minutes ahead of UTC


def csv_text(columns):
    names = list(columns)
    lines = [",".join(names)]
    for row in zip(*(columns[name] for name in names)):
        lines.append(",".join("" if np.isnan(v) else repr(float(v)) for v in row))
    return "\n".join(lines) + "\n"


def dump(step, method, rso, columns):
    text = subprocess.run(
        [program("VEXLO_ET_COLUMNS_DUMP"), step, method, rso, str(LATITUDE), str(LONGITUDE),
         str(ELEVATION), str(WIND_HEIGHT), str(PACIFIC)],
        input=csv_text(columns), capture_output=True, text=True, check=True).stdout
    table = np.genfromtxt(io.StringIO(text), delimiter=",", names=True)
    return {name: table[name] for name in table.dtype.names}


def daily_year():
    """2023 at the station: every humidity input and Rs route in turn, a dew
    point above the air's temperature now and then, and gaps."""
    rng = np.random.default_rng(2023)
    doy = np.arange(1, 366, dtype=np.float64)
    season = np.cos(2 * np.pi * (doy - 200) / 365)
    tmax = 23 + 10 * season + rng.normal(0, 3, doy.size)
    tmin = tmax - rng.uniform(4, 18, doy.size)
    nan = np.full(doy.size, np.nan)
    kind = np.arange(doy.size) % 7
    tdew = np.where((kind == 0) | (kind == 6), tmin - rng.uniform(-1, 5, doy.size), nan)
    tdew[::53] = tmax[::53] + 1  # above the air: ea is capped at es
    q = np.where((kind == 1) | (kind == 6), rng.uniform(0.003, 0.016, doy.size), nan)
    rhmax = np.where((kind == 2) | (kind == 3) | (kind == 4) | (kind == 6),
                     rng.uniform(60, 100, doy.size), nan)
    rhmin = np.where((kind == 2) | (kind == 3) | (kind == 5) | (kind == 6),
                     rng.uniform(10, 60, doy.size), nan)
    rhmean = np.where(kind >= 5, rng.uniform(30, 90, doy.size), nan)
    rs = rng.uniform(4, 32, doy.size) * (0.75 + 0.25 * season)
    n = rng.uniform(0, 13, doy.size) * (0.8 + 0.2 * season)
    rs[::5] = np.nan  # from the sunshine hours
    n[::5][::6] = np.nan  # neither: no Rs
    wind = rng.gamma(2.0, 1.4, doy.size)
    wind[::29] = np.nan
    tmax[200] = np.nan
    return dict(year=np.full(doy.size, 2023.0), doy=doy, tmax=tmax, tmin=tmin, tdew=tdew, q=q,
                rhmax=rhmax, rhmin=rhmin, rhmean=rhmean, rs=rs, n=n, wind=wind)


def hourly_year():
    """The 8760 hours of 2023 on the station's clock, midnight first, with
    Rs of a cloudiness that changes through the day and a few gaps."""
    rng = np.random.default_rng(8760)
    hours = np.arange(8760)
    doy = (hours // 24 + 1).astype(np.float64)
    minute = (hours % 24 * 60).astype(np.float64)
    season = np.cos(2 * np.pi * (doy - 200) / 365)
    t = 16 + 8 * season + 7 * np.sin(2 * np.pi * (minute / 60 - 9) / 24) + rng.normal(0, 1, hours.size)
    ra, _ = et0_numpy.extraterrestrial_hourly(doy, minute, LATITUDE, LONGITUDE, PACIFIC)
    rs = ra * rng.uniform(0.2, 0.78, hours.size)
    rs[::97] = np.nan
    nan = np.full(hours.size, np.nan)
    kind = hours % 5
    rh = np.where(kind < 3, np.clip(90 - 4 * (t - 10) + rng.normal(0, 5, hours.size), 5, 104), nan)
    tdew = np.where(kind == 3, t - rng.uniform(-0.5, 12, hours.size), nan)
    q = np.where(kind == 4, rng.uniform(0.004, 0.014, hours.size), nan)
    wind = rng.gamma(2.0, 1.3, hours.size)
    wind[::211] = np.nan
    return dict(year=np.full(hours.size, 2023.0), doy=doy, minute=minute, t=t, tdew=tdew, q=q,
                rh=rh, rs=rs, wind=wind)


def worst_difference(got, expected):
    """The largest relative difference among values above 1e-3, after
    checking that the two are missing together and agree within the
    tolerance (near zero, where Rn - G cancels, the absolute one)."""
    assert np.array_equal(np.isnan(got), np.isnan(expected))
    both = ~np.isnan(got)
    a, b = got[both], expected[both]
    difference = np.abs(a - b)
    bad = difference > RELATIVE * np.abs(b) + ABSOLUTE
    assert not bad.any(), f"{a[bad][:3]} against {b[bad][:3]}"
    scale = np.abs(b) > 1e-3
    return float((difference[scale] / np.abs(b[scale])).max()) if scale.any() else 0.0


DAILY_TERMS = ("pressure", "gamma", "es", "ea", "slope", "u2", "rs", "rso", "fcd", "rns",
               "rnl", "rn", "g", "et")
HOURLY_TERMS = ("es", "ea", "slope", "u2", "rs", "rso", "fcd", "rns", "rnl", "rn", "g", "et")


@pytest.mark.parametrize("rso", ["simple", "full"])
@pytest.mark.parametrize("method", ["short", "tall", "fao56", "hargreaves", "priestley-taylor"])
def test_days_agree_with_numpy(method, rso):
    year = daily_year()
    library = dump("daily", method, rso, year)
    inputs = {k: year[k] for k in ("tdew", "q", "rhmax", "rhmin", "rhmean", "rs", "n", "wind")}
    expected = et0_numpy.daily(method, year["tmax"], year["tmin"], year["doy"], LATITUDE,
                               ELEVATION, wind_height=WIND_HEIGHT, rso=rso, ra=library["ra"],
                               n_max=library["n_max"], **inputs)
    worst = {term: worst_difference(library[term], expected[term]) for term in DAILY_TERMS}
    print(f"daily {method} {rso}: worst relative difference {max(worst.values()):.2e}")
    # The year's gaps and routes are there to be compared.
    assert np.isnan(library["et"]).any() and (~np.isnan(library["et"])).sum() > 250
    assert (library["ea"] == library["es"]).any()


@pytest.mark.parametrize("rso", ["simple", "full"])
@pytest.mark.parametrize("method", ["short", "tall", "fao56"])
def test_hours_agree_with_numpy(method, rso):
    year = hourly_year()
    library = dump("hourly", method, rso, year)
    inputs = {k: year[k] for k in ("tdew", "q", "rh", "rs", "wind")}
    expected = et0_numpy.hourly(method, year["t"], year["year"], year["doy"], year["minute"],
                                LATITUDE, LONGITUDE, ELEVATION, utc_offset=PACIFIC,
                                wind_height=WIND_HEIGHT, rso=rso, ra=library["ra"],
                                sin_beta=library["sin_beta"], **inputs)
    assert np.array_equal(library["fcd_carried"] == 1, expected["fcd_carried"])
    worst = {term: worst_difference(library[term], expected[term]) for term in HOURLY_TERMS}
    print(f"hourly {method} {rso}: worst relative difference {max(worst.values()):.2e}")
    assert library["fcd_carried"].sum() > 3000 and (library["rn"] <= 0).sum() > 3000


def test_numpy_extraterrestrial_radiation_is_the_librarys_within_binary32():
    """numpy's own Ra and N (eqs. 21-34 in binary64) stand close to the
    library's binary32 values, so the comparisons above hand in no stranger's
    numbers."""
    year = daily_year()
    library = dump("daily", "fao56", "simple", year)
    ra, n_max = et0_numpy.extraterrestrial_daily(year["doy"], LATITUDE)
    assert np.abs(ra - library["ra"]).max() < 1e-4
    assert np.abs(n_max - library["n_max"]).max() < 1e-3
    hours = hourly_year()
    library = dump("hourly", "fao56", "simple", hours)
    ra, _ = et0_numpy.extraterrestrial_hourly(hours["doy"], hours["minute"], LATITUDE, LONGITUDE,
                                              PACIFIC)
    assert np.abs(ra - library["ra"]).max() < 2e-4
