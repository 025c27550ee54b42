"""vexlo.hourly: FAO-56 eqs. 28-33 within binary32's reach, vexlo-table's bits,
its shapes, and its refusals."""

import csv
import io
import math
import subprocess

import numpy as np
import pytest

import vexlo
from conftest import program

LATITUDES = [0.0, -20.0, 16.22, 45.0, 60.0, 70.0, 80.0, -89.0]
LONGITUDES = [0.0, -16.25, 100.5, -179.9]


def fao56_period(latitude, longitude, J, utc_hour, minutes=60):
    """Eqs. 28-33 in binary64, eq. 24's declination, omega wrapped, ends clipped;
    the part of a period beyond solar midnight counted at the other end of the circle."""
    phi = math.radians(latitude)
    dr = 1 + 0.033 * math.cos(2 * math.pi * J / 365)
    delta = 0.409 * math.sin(2 * math.pi * J / 365 - 1.39)
    omega_s = math.acos(min(1.0, max(-1.0, -math.tan(phi) * math.tan(delta))))
    b = 2 * math.pi * (J - 81) / 364
    sc = 0.1645 * math.sin(2 * b) - 0.1255 * math.cos(b) - 0.025 * math.sin(b)
    omega = math.pi / 12 * ((utc_hour + longitude / 15 + sc) - 12)
    omega -= 2 * math.pi * math.floor((omega + math.pi) / (2 * math.pi))
    half = math.pi * minutes / 1440

    def clip(w):
        return min(omega_s, max(-omega_s, w))

    def arc(w1, w2):
        return 12 * 60 / math.pi * 0.0820 * dr * (
            (w2 - w1) * math.sin(phi) * math.sin(delta)
            + math.cos(phi) * math.cos(delta) * (math.sin(w2) - math.sin(w1)))

    if minutes >= 1440:
        return arc(-omega_s, omega_s)
    if omega + half > math.pi:
        return arc(clip(omega - half), omega_s) + arc(-omega_s, clip(omega + half - 2 * math.pi))
    if omega - half < -math.pi:
        return arc(clip(omega - half + 2 * math.pi), omega_s) + arc(-omega_s, clip(omega + half))
    return arc(clip(omega - half), clip(omega + half))


def day_of_hours(date):
    return np.arange(f"{date}T00:00", f"{date}T23:01", np.timedelta64(60, "m"),
                     dtype="datetime64[m]")


@pytest.mark.parametrize("date, J", [("2024-03-20", 80), ("2024-12-21", 356)])
def test_hours_agree_with_fao56_in_binary64(date, J):
    times = day_of_hours(date)
    lat = np.repeat(LATITUDES, len(LONGITUDES))
    lon = np.tile(LONGITUDES, len(LATITUDES))
    result = vexlo.hourly(lat, lon, times, declination="fao56")
    assert result["ra"].dtype == np.float32 and result["ra"].shape == (len(lat), 24)
    assert (result["doy"] == J).all()
    for s in range(len(lat)):
        expected = [fao56_period(float(np.float32(lat[s])), float(np.float32(lon[s])), J, h + 0.5)
                    for h in range(24)]
        np.testing.assert_allclose(result["ra"][s], expected, rtol=0, atol=2e-4,
                                   err_msg=f"{lat[s]} {lon[s]}")


def test_the_bits_are_vexlo_tables():
    table = subprocess.run(
        [program("VEXLO_TABLE_BINARY"), "--hourly", "--period=30", "--dates=2024-02-28:2024-03-01",
         "--longitude=-16.25", "--declination=fao56", "--polar=nan", "16.22", "80", "-89"],
        capture_output=True, text=True, check=True).stdout
    rows = list(csv.DictReader(io.StringIO(table)))
    times = np.arange("2024-02-28T00:00", "2024-03-02T00:00", np.timedelta64(30, "m"),
                      dtype="datetime64[m]")
    result = vexlo.hourly([16.22, 80, -89], -16.25, times, minutes=30, polar="nan",
                          declination="fao56")
    assert len(rows) == 3 * len(times)
    for i, row in enumerate(rows):
        s, p = divmod(i, len(times))
        assert row["time"] == f"{times[p]}Z"
        assert int(row["doy"]) == result["doy"][p]
        for key in ("ra", "omega", "omega1", "omega2"):
            want = np.float32(row[key]).view(np.uint32)
            assert result[key][s, p].view(np.uint32) == want, (key, row)


def test_shapes_broadcast_the_coordinates():
    times = ["2024-06-21T10:00", "2024-06-21T11:00", "2024-06-21T12:00"]
    one = vexlo.hourly(45.0, 7.0, times)
    assert set(one) == {"time", "doy", "ra", "omega", "omega1", "omega2"}
    assert one["ra"].shape == (3,) and one["time"].dtype == np.dtype("datetime64[m]")
    assert one["doy"].dtype == np.int32
    by_latitude = vexlo.hourly([40.0, 45.0], 7.0, times)
    by_longitude = vexlo.hourly(45.0, np.array([7.0, 8.0], dtype=np.float32), times)
    assert by_latitude["ra"].shape == by_longitude["ra"].shape == (2, 3)
    assert (by_latitude["ra"][1] == one["ra"]).all()
    assert (by_longitude["omega"][0] == one["omega"]).all()
    assert vexlo.hourly([], 0.0, times)["ra"].shape == (0, 3)
    assert vexlo.hourly(45.0, 0.0, np.array([], dtype="datetime64[m]"))["ra"].shape == (0,)
    # A period across midnight is the next day's; a day of 24 hours adds up.
    late = vexlo.hourly(45.0, 0.0, ["2023-12-31T23:30"])
    assert late["doy"][0] == 1
    day = vexlo.hourly(45.0, 0.0, day_of_hours("2024-05-01"))["ra"].astype(np.float64).sum()
    assert day == pytest.approx(float(vexlo.year(45.0)["ra"][121]), rel=1e-4)


def test_pandas_times():
    pandas = pytest.importorskip("pandas")
    index = pandas.date_range("2024-10-01", periods=24, freq="h")
    from_index = vexlo.hourly(16.22, -16.25, index)
    assert (from_index["ra"] == vexlo.hourly(16.22, -16.25, day_of_hours("2024-10-01"))["ra"]).all()


def test_polar_days():
    night = vexlo.hourly(80.0, 0.0, day_of_hours("2024-12-21"))
    assert (night["ra"] == 0).all() and not np.signbit(night["ra"]).any()
    assert (vexlo.hourly(80.0, 0.0, day_of_hours("2024-06-21"))["ra"] > 0).all()
    assert np.isnan(vexlo.hourly(80.0, 0.0, day_of_hours("2024-12-21"), polar="nan")["ra"]).all()
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.hourly([45.0, 80.0, 85.0], 0.0, day_of_hours("2024-12-21"), polar="stop")
    assert raised.value.index == 1 and raised.value.day == 356 and not raised.value.no_sunset
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.hourly(80.0, 0.0, day_of_hours("2024-06-21"), polar="stop")
    assert raised.value.index is None and raised.value.no_sunset


@pytest.mark.parametrize("call, error, words", [
    (lambda: vexlo.hourly(91, 0, ["2024-01-01T00:00"]), ValueError, "latitude"),
    (lambda: vexlo.hourly(45, 200, ["2024-01-01T00:00"]), ValueError, "longitude"),
    (lambda: vexlo.hourly(45, math.nan, ["2024-01-01T00:00"]), ValueError, "not finite"),
    (lambda: vexlo.hourly([45, 46], [0, 1, 2], ["2024-01-01T00:00"]), ValueError, "one length"),
    (lambda: vexlo.hourly([[45]], 0, ["2024-01-01T00:00"]), ValueError, "one-dimensional"),
    (lambda: vexlo.hourly("45", 0, ["2024-01-01T00:00"]), TypeError, "real numbers"),
    (lambda: vexlo.hourly(45, 0, ["2024-13-01T00:00"]), ValueError, "not a valid time"),
    (lambda: vexlo.hourly(45, 0, np.array(["NaT"], dtype="datetime64[m]")), ValueError, "NaT"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00:30"]), ValueError, "whole minute"),
    (lambda: vexlo.hourly(45, 0, [1.5]), TypeError, "datetimes"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00"], minutes=7), ValueError, "divide 1440"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00"], minutes=1.5), TypeError, "an int"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00"], polar="x"), ValueError, "polar"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00"], declination="spencer"), ValueError,
     "declination"),
    (lambda: vexlo.hourly(45, 0, ["2024-01-01T00:00"], declination=1), TypeError, "declination"),
    (lambda: vexlo.hourly(45, 0, np.array(["10000-01-01T00:00"], dtype="datetime64[m]")),
     ValueError, "years 1 to 9999"),
])
def test_refusals(call, error, words):
    with pytest.raises(error, match=words):
        call()
