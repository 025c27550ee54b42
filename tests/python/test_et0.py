"""vexlo.et0: FAO-56's worked examples, the units, missing values, the
library's bits (its one-value form and vexlo-table --weather), pandas,
xarray with CF names, dask and distributed, and the refusals."""

import csv
import io
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import vexlo
from vexlo import _core

# FAO-56 example 18: Brussels, 6 July, 50°48'N, 100 m; wind 10 km/h at 10 m.
BRUSSELS = {"date": ["2023-07-06"], "tmax": [21.5], "tmin": [12.3], "rhmax": [84.0],
            "rhmin": [63.0], "uz": [10.0], "n": [9.25]}
BRUSSELS_AT = {"latitude": 50.8, "elevation": 100.0, "wind_height": 10.0,
               "units": {"uz": "km/h"}}

DAILY_METHODS = ("short", "tall", "fao56", "hargreaves", "priestley-taylor")
HOURLY_METHODS = ("short", "tall", "fao56")
TERM_NAMES = ("pressure", "gamma", "es", "ea", "slope", "u2", "ra", "n_max", "rso", "rs", "fcd",
              "rns", "rnl", "rn", "g")


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    assert a.shape == b.shape
    return np.array_equal(a.view(np.uint64), b.view(np.uint64))


def test_example_18_figure_by_figure():
    r = vexlo.et0(BRUSSELS, methods=["fao56"], terms=True, **BRUSSELS_AT)
    figures = [("u2", 2.078, 3), ("es", 1.997, 3), ("ea", 1.409, 3), ("ra", 41.09, 2),
               ("n_max", 16.1, 1), ("rs", 22.07, 2), ("rso", 30.90, 2), ("rn", 13.28, 2),
               ("et0_fao56", 3.9, 1)]
    for name, published, digits in figures:
        assert round(float(r[name][0]), digits) == published, name
    assert r["g"][0] == 0.0


def test_example_19_hours_in_time_order():
    pd = pytest.importorskip("pandas")
    # N'Diaye, 1 October; the example's clock is one hour behind UTC. The
    # afternoon hour, then the night's, which takes the afternoon's fcd.
    index = pd.to_datetime(["2023-10-01T14:00-01:00", "2023-10-02T02:00-01:00"], utc=True)
    frame = pd.DataFrame({"T": [38.0, 28.0], "RH": [52.0, 90.0], "u2": [3.3, 1.9],
                          "rs": [2.450, 0.0]}, index=index)
    r = vexlo.et0(frame, latitude=16 + 13 / 60, longitude=-16.25, elevation=8.0,
                  methods=["fao56"], terms=True)
    assert list(r.index) == list(index)
    assert round(float(r["ra"].iloc[0]), 3) == 3.543
    assert round(float(r["rn"].iloc[0]), 3) == 1.749
    assert round(float(r["et0_fao56"].iloc[0]), 2) == 0.63
    assert r["fcd"].iloc[1] == r["fcd"].iloc[0]
    # The example's night hour, with its Rs/Rso of 0.8 from before sunset.
    night, _ = _core.et_hour(np.float32(16 + 13 / 60), np.float32(-16.25), 8.0, 2023, 275, 3 * 60,
                             0, {"t": 28.0, "rh": 90.0, "wind": 1.9, "rs": 0.0}, 2.0, "fao56",
                             "simple", False, 1.35 * 0.8 - 0.35)
    assert round(night["rn"], 3) == -0.100
    assert round(night["et"], 1) == 0.0


# (variable, unit, a value in that unit, the documented conversion)
UNIT_CASES = [
    ("tmax", "degF", 70.7, lambda x: (x - 32) * 5 / 9),
    ("tmax", "K", 294.65, lambda x: x - 273.15),
    ("tmin", "degF", 54.14, lambda x: (x - 32) * 5 / 9),
    ("rhmax", "fraction", 0.84, lambda x: x * 100),
    ("rs", "W/m2", 255.463, lambda x: x * 86400 / 1e6),
    ("rs", "langley", 527.5, lambda x: x * 0.04184),
    ("uz", "km/h", 10.0, lambda x: x / 3.6),
    ("uz", "mph", 6.2, lambda x: x * 0.44704),
    ("uz", "knot", 5.4, lambda x: x * 1852 / 3600),
    ("uz", "m/s", 2.8, lambda x: x),
    ("q", "g/kg", 8.9, lambda x: x / 1000),
    ("tdew", "K", 285.3, lambda x: x - 273.15),
]


@pytest.mark.parametrize("variable, unit, value, conversion", UNIT_CASES)
def test_units_convert_by_the_documented_forms(variable, unit, value, conversion):
    record = {"date": ["2023-07-06"], "tmax": [21.5], "tmin": [12.3], "rhmax": [84.0],
              "rhmin": [63.0], "uz": [2.8], "n": [9.25]}
    if variable in ("q", "tdew"):
        del record["rhmax"], record["rhmin"]
    if variable == "rs":
        del record["n"]
    converted = dict(record, **{variable: [conversion(value)]})
    given = dict(record, **{variable: [value]})
    at = {"latitude": 50.8, "elevation": 100.0}
    expected = vexlo.et0(converted, methods=DAILY_METHODS, terms=True, **at)
    got = vexlo.et0(given, methods=DAILY_METHODS, terms=True, units={variable: unit}, **at)
    assert expected.keys() == got.keys()
    for key in expected:
        assert same_bits(got[key], expected[key]), key
    assert np.isfinite(got["etos"]).all()


def test_hourly_watts_are_the_hours_mean():
    times = ["2023-10-01T15:00", "2023-10-01T16:00"]
    base = {"time": times, "t": [38.0, 37.0], "rh": [52.0, 54.0], "u2": [3.3, 3.0]}
    at = {"latitude": 16.2, "longitude": -16.25, "elevation": 8.0}
    watts = vexlo.et0(dict(base, rs=[680.0, 500.0]), units={"rs": "W/m2"}, **at)
    joules = vexlo.et0(dict(base, rs=[680.0 * 3600 / 1e6, 500.0 * 3600 / 1e6]), **at)
    assert same_bits(watts["etos"], joules["etos"])


def random_days(stations, days, seed, gaps=0.1):
    """Daily records with gaps (NaN): a few stations' years."""
    rng = np.random.default_rng(seed)
    shape = (stations, days)
    tmin = rng.uniform(-5, 20, shape)
    record = {
        "tmax": tmin + rng.uniform(0.5, 15, shape), "tmin": tmin,
        "rhmax": rng.uniform(60, 100, shape), "rhmin": rng.uniform(20, 60, shape),
        "tdew": tmin - rng.uniform(0, 4, shape), "rs": rng.uniform(2, 25, shape),
        "n": rng.uniform(0, 4, shape), "uz": rng.uniform(0, 6, shape),
    }
    for name, values in record.items():
        values[rng.random(shape) < gaps] = np.nan
    return record


def library_days(record, lat, elev, height, dates, method, estimate):
    """Every element by the library's one-value form (computeDay)."""
    stations, days = record["tmax"].shape
    out = {}
    for s in range(stations):
        for i, date in enumerate(dates):
            d = np.datetime64(date, "D")
            year = int(d.astype("datetime64[Y]").astype(int)) + 1970
            doy = int((d - d.astype("datetime64[Y]").astype("datetime64[D]")).astype(int)) + 1
            values = {("wind" if k == "uz" else k): float(v[s, i]) for k, v in record.items()}
            t = _core.et_day(np.float32(lat[s]), float(elev[s]), year, doy, values, height,
                             method, "simple", estimate)
            for key, value in t.items():
                out.setdefault(key, np.empty((stations, days)))[s, i] = value
    return out


@pytest.mark.parametrize("estimate", [False, True])
def test_daily_columns_are_the_one_value_forms_bits(estimate):
    dates = np.arange("2023-12-01", "2024-03-10", dtype="datetime64[D]")
    record = random_days(3, len(dates), 5)
    lat, elev = np.array([50.8, -33.9, 58.0]), np.array([100.0, 10.0, 350.0])
    data = dict(record, date=dates)
    got = vexlo.et0(data, latitude=lat, elevation=elev, wind_height=3.0, methods=DAILY_METHODS,
                    terms=True, estimate=estimate, jobs=2)
    for method in DAILY_METHODS:
        expected = library_days(record, lat, elev, 3.0, dates, method, estimate)
        assert same_bits(got[vexlo._et0.METHODS[method]], expected["et"]), method
        if method == "short":  # the terms are the first method's
            for term in TERM_NAMES:
                assert same_bits(got[term], expected[term]), term
    assert got["etos"].shape == (3, len(dates))
    if not estimate:  # gaps stay gaps
        assert np.isnan(got["etos"][np.isnan(record["tmax"])]).all()


def test_hourly_columns_carry_fcd_as_the_one_value_form_does():
    times = np.arange("2023-06-20T00:00", "2023-06-23T00:00", np.timedelta64(60, "m"),
                      dtype="datetime64[m]")
    rng = np.random.default_rng(9)
    n = len(times)
    hour = (times.astype(np.int64) // 60) % 24
    record = {"t": rng.uniform(10, 30, (2, n)), "rh": rng.uniform(30, 100, (2, n)),
              "rs": np.where((hour > 5) & (hour < 20), rng.uniform(0, 3, (2, n)), 0.0),
              "u2": rng.uniform(0, 5, (2, n))}
    record["rs"][0, 40:44] = np.nan
    lat, lon = np.array([40.0, -10.0]), np.array([-3.7, 120.0])
    got = vexlo.et0(dict(record, time=times), latitude=lat, longitude=lon, elevation=600.0,
                    methods=HOURLY_METHODS, terms=True, jobs=3)
    for method in HOURLY_METHODS:
        for s in range(2):
            fcd = 1.0
            for i, time in enumerate(times):
                minutes = int(time.astype(np.int64))
                day = np.datetime64(minutes // 1440, "D")
                doy = int((day - day.astype("datetime64[Y]").astype("datetime64[D]"))
                          .astype(int)) + 1
                year = int(day.astype("datetime64[Y]").astype(int)) + 1970
                values = {"t": record["t"][s, i], "rh": record["rh"][s, i],
                          "rs": record["rs"][s, i], "wind": record["u2"][s, i]}
                t, fcd = _core.et_hour(np.float32(lat[s]), np.float32(lon[s]), 600.0, year, doy,
                                       minutes % 1440, 0, values, 2.0, method, "simple", False,
                                       fcd)
                assert same_bits(got[vexlo._et0.METHODS[method]][s, i], t["et"]), (method, s, i)
                if method == "short":
                    for term in TERM_NAMES:
                        if term != "n_max":
                            assert same_bits(got[term][s, i], t[term]), (term, s, i)


def test_missing_inputs_stay_missing_unless_estimated():
    record = {"date": ["2023-07-06", "2023-07-07"], "tmax": [21.5, 22.0], "tmin": [12.3, 13.0],
              "rhmax": [84.0, np.nan], "rhmin": [63.0, np.nan], "uz": [np.nan, 2.0],
              "n": [np.nan, np.nan]}
    at = {"latitude": 50.8, "elevation": 100.0}
    plain = vexlo.et0(record, methods=DAILY_METHODS, terms=True, **at)
    assert np.isnan(plain["etos"]).all() and np.isnan(plain["et_priestley_taylor"]).all()
    assert np.isfinite(plain["et0_hargreaves"]).all()  # needs temperatures alone
    assert np.isnan(plain["u2"][0]) and np.isnan(plain["ea"][1]) and np.isnan(plain["rs"]).all()
    filled = vexlo.et0(record, methods=DAILY_METHODS, terms=True, estimate=True, **at)
    assert np.isfinite(filled["etos"]).all() and filled["u2"][0] == 2.0
    ra = filled["ra"]
    assert same_bits(filled["rs"], 0.16 * np.sqrt(np.array([21.5 - 12.3, 22.0 - 13.0])) * ra)


def test_frames_and_dicts_agree_and_keep_the_index():
    pd = pytest.importorskip("pandas")
    dates = pd.date_range("2024-02-27", periods=4, freq="D", name="day")
    record = {k: v[0] for k, v in random_days(1, 4, 3, gaps=0).items()}
    frame = pd.DataFrame({k.upper(): v for k, v in record.items()}, index=dates)
    frame["station"] = "x"  # ignored
    got = vexlo.et0(frame, latitude=45.0, elevation=200.0, methods=["tall", "fao56"])
    assert list(got.columns) == ["etrs", "et0_fao56"] and got.index.equals(dates)
    expected = vexlo.et0(dict(record, date=dates.values), latitude=45.0, elevation=200.0,
                         methods=["tall", "fao56"])
    for key in expected:
        assert same_bits(got[key].to_numpy(), expected[key])
    with_column = frame.reset_index().rename(columns={"day": "date"})
    assert same_bits(vexlo.et0(with_column, latitude=45.0, elevation=200.0)["etos"],
                     vexlo.et0(frame, latitude=45.0, elevation=200.0)["etos"])
    with_na = frame.astype({"TMAX": "Float64"})
    with_na.loc[dates[1], "TMAX"] = pd.NA
    assert np.isnan(vexlo.et0(with_na, latitude=45.0, elevation=200.0)["etos"].iloc[1])


def test_threads_do_not_change_the_bits():
    dates = np.arange("2020-01-01", "2022-01-01", dtype="datetime64[D]")
    record = dict(random_days(7, len(dates), 11), date=dates)
    lat = np.linspace(-60, 60, 7)
    one = vexlo.et0(record, latitude=lat, elevation=50.0, methods=DAILY_METHODS, jobs=1)
    many = vexlo.et0(record, latitude=lat, elevation=50.0, methods=DAILY_METHODS, jobs=5)
    for key in one:
        assert same_bits(one[key], many[key]), key


# --- xarray ----------------------------------------------------------------

def cf_dataset(xr, dims=("time", "lat", "lon")):
    """A small CF field: K, %, W m-2, kg kg-1 and 10 m wind, with gaps."""
    times = np.arange("2024-06-01", "2024-06-11", dtype="datetime64[D]")
    lats, lons = np.array([-30.0, 10.0, 52.5]), np.array([0.0, 5.0, 10.0, 15.0])
    rng = np.random.default_rng(1)
    shape = (len(times), len(lats), len(lons))
    tasmin = rng.uniform(270, 295, shape)
    data = {
        "tasmax": (tasmin + rng.uniform(1, 12, shape), "K"),
        "tasmin": (tasmin, "K"),
        "hurs": (rng.uniform(30, 95, shape), "%"),
        "rsds": (rng.uniform(50, 300, shape), "W m-2"),
        "sfcWind": (rng.uniform(0, 8, shape), "m s-1"),
    }
    data["hurs"][0][2, 1, 1] = np.nan
    ds = xr.Dataset(
        {name: (("time", "lat", "lon"), values, {"units": unit})
         for name, (values, unit) in data.items()},
        coords={"time": times, "lat": lats, "lon": lons},
    )
    ds["orog"] = (("lat", "lon"), rng.uniform(0, 1500, (len(lats), len(lons))), {"units": "m"})
    return ds.transpose(*dims)


def cf_by_dict(ds):
    """The same field by the dict form, units converted as documented."""
    ds = ds.transpose("lat", "lon", "time")
    flat = lambda name: ds[name].values.reshape(-1, ds.sizes["time"])  # noqa: E731
    record = {"date": ds["time"].values, "tmax": flat("tasmax") - 273.15,
              "tmin": flat("tasmin") - 273.15, "rhmean": flat("hurs"),
              "rs": flat("rsds") * 86400 / 1e6, "uz": flat("sfcWind")}
    lat = np.broadcast_to(ds["lat"].values[:, None], (ds.sizes["lat"], ds.sizes["lon"]))
    return vexlo.et0(record, latitude=lat.reshape(-1), elevation=ds["orog"].values.reshape(-1),
                     wind_height=10.0, methods=["short", "hargreaves"], terms=True)


@pytest.mark.parametrize("dims", [("time", "lat", "lon"), ("lon", "time", "lat")])
def test_cf_dataset_equals_the_dict_form(dims):
    xr = pytest.importorskip("xarray")
    ds = cf_dataset(xr, dims)
    got = vexlo.et0(ds, methods=["short", "hargreaves"], terms=True)
    expected = cf_by_dict(ds)
    assert got["etos"].dims == dims and got["etos"].attrs["units"] == "mm day-1"
    assert "long_name" in got["etos"].attrs and got["rs"].attrs["units"] == "MJ m-2 day-1"
    for key, values in expected.items():
        ours = got[key].transpose("lat", "lon", "time").values.reshape(values.shape)
        assert same_bits(ours, values), key
    assert np.isnan(got["etos"].transpose("time", "lat", "lon").values[2, 1, 1])


def test_cf_wind_height_coordinate_and_station_collections():
    xr = pytest.importorskip("xarray")
    ds = cf_dataset(xr)
    stations = ds.stack(station=("lat", "lon")).reset_index("station")
    stations = stations.drop_vars(["lon"]).assign_coords(
        lat=("station", stations["lat"].values)).transpose("time", "station")
    got = vexlo.et0(stations, methods=["short"])
    assert got["etos"].dims == ("time", "station")
    grid = vexlo.et0(ds, methods=["short"])["etos"].values.reshape(ds.sizes["time"], -1)
    assert same_bits(got["etos"].values, grid)
    at_2m = ds.assign(sfcWind=ds["sfcWind"].assign_coords(height=2.0))
    plain = ds.rename({"sfcWind": "u2"})
    plain["u2"].attrs["units"] = "m s-1"
    assert same_bits(vexlo.et0(at_2m)["etos"].values, vexlo.et0(plain)["etos"].values)


def test_cf_units_that_are_not_known_are_refused_by_variable():
    xr = pytest.importorskip("xarray")
    ds = cf_dataset(xr)
    ds["rsds"].attrs["units"] = "erg cm-2 s-1"
    with pytest.raises(ValueError, match="rsds: unknown unit 'erg cm-2 s-1'"):
        vexlo.et0(ds)
    del ds["tasmax"].attrs["units"]
    with pytest.raises(ValueError, match="tasmax has no units attribute"):
        vexlo.et0(ds.drop_vars("rsds"))
    ds["tasmax"].attrs["units"] = "degrees_C"
    ds["tasmax"] = ds["tasmax"] - 273.15
    ds["tasmax"].attrs["units"] = "degrees_C"
    assert np.isfinite(vexlo.et0(ds.drop_vars("rsds"), estimate=True)["etos"]).all()


def test_dask_stays_lazy_and_equals_the_eager_result():
    xr = pytest.importorskip("xarray")
    pytest.importorskip("dask")
    ds = cf_dataset(xr)
    lazy = vexlo.et0(ds.chunk({"lat": 1, "lon": 2, "time": 4}), methods=["short", "tall"],
                     terms=True)
    assert lazy["etos"].chunks is not None
    eager = vexlo.et0(ds, methods=["short", "tall"], terms=True)
    computed = lazy.compute()
    for name in eager.data_vars:
        assert same_bits(computed[name].values, eager[name].values), name


def test_distributed_cluster_equals_the_eager_result():
    xr = pytest.importorskip("xarray")
    pytest.importorskip("dask")
    distributed = pytest.importorskip("distributed")
    ds = cf_dataset(xr)
    eager = vexlo.et0(ds, methods=["fao56"])
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None,
                                  processes=True) as cluster, distributed.Client(cluster):
        computed = vexlo.et0(ds.chunk({"lat": 1}), methods=["fao56"]).compute()
    assert same_bits(computed["et0_fao56"].values, eager["et0_fao56"].values)


def test_dataset_errors_name_the_position_in_the_whole_field():
    xr = pytest.importorskip("xarray")
    ds = cf_dataset(xr)
    ds["sfcWind"][3, 2, 1] = -1.0
    with pytest.raises(ValueError, match=r"sfcWind at time=2024-06-04.*lat=2, lon=1: -1.0 is "
                                         r"negative"):
        vexlo.et0(ds)
    pytest.importorskip("dask")
    lazy = vexlo.et0(ds.chunk({"lat": 1, "lon": 1}))  # raised when computed
    with pytest.raises(ValueError, match=r"lat=2, lon=1"):
        lazy.compute()


# --- Refusals --------------------------------------------------------------

def brussels(**changes):
    record = {"date": ["2023-07-05", "2023-07-06", "2023-07-07"], "tmax": [20.0, 21.5, 22.0],
              "tmin": [11.0, 12.3, 13.0], "rhmax": [80.0, 84.0, 90.0],
              "rhmin": [60.0, 63.0, 70.0], "uz": [2.0, 2.8, 1.0], "n": [5.0, 9.25, 3.0]}
    record.update(changes)
    return record


REFUSALS = [
    ({"tmax": [20.0, "warm", 22.0]}, ValueError, r"tmax\[1\]: 'warm' is not a number"),
    ({"tmax": [20.0, np.inf, 22.0]}, ValueError, r"tmax\[1\]: inf is not finite"),
    ({"rhmin": [60.0, 63.0, 104.0]}, ValueError, r"rhmin\[2\]: 104.0 % is outside 0 to 100"),
    ({"tmin": [11.0, 25.0, 13.0]}, ValueError, r"tmin\[1\]: 25.0 is above tmax 21.5"),
    ({"uz": [2.0, -0.5, 1.0]}, ValueError, r"uz\[1\]: -0.5 is negative"),
    ({"n": [5.0, 9.25, 17.0]}, ValueError, r"n\[2\]: 17.0 sunshine hours are more than"),
    ({"date": ["2023-07-05", "2023-07-07", "2023-07-06"]}, ValueError,
     r"date\[2\] = 2023-07-06 is not after 2023-07-07"),
    ({"u2": [1.0, 1.0, 1.0]}, ValueError, "give the wind at one height only"),
    ({"ea": [1.0, -0.2, 1.0]}, ValueError, r"ea\[1\]: -0.2 is negative"),
]


def test_a_measured_vapour_pressure_comes_before_the_humidity_it_could_be_made_from():
    measured = vexlo.et0(brussels(ea=[1.2, 1.3, 9.0]), latitude=50.8, elevation=100.0,
                         terms=True)
    made = vexlo.et0(brussels(), latitude=50.8, elevation=100.0, terms=True)
    assert list(measured["ea"][:2]) == [1.2, 1.3]
    # Above es it is es, as an ea made from the humidity would be.
    assert measured["ea"][2] == measured["es"][2]
    assert (measured["etos"] != made["etos"]).all()


@pytest.mark.parametrize("changes, error, message", REFUSALS)
def test_bad_values_are_refused_by_variable_and_position(changes, error, message):
    with pytest.raises(error, match=message):
        vexlo.et0(brussels(**changes), latitude=50.8, elevation=100.0)


ARGUMENT_REFUSALS = [
    ({"latitude": None}, TypeError, "needs the latitude"),
    ({"elevation": None}, TypeError, "needs the elevation"),
    ({"latitude": 91.0}, ValueError, "latitude 91.0 is outside"),
    ({"methods": ["grass"]}, ValueError, "a method must be"),
    ({"rso": "clear"}, ValueError, "rso must be"),
    ({"units": {"uz": "furlong/fortnight"}}, ValueError, "uz: unknown unit"),
    ({"units": {"wind": "m/s"}}, ValueError, "'wind' is not a variable"),
    ({"jobs": 0}, ValueError, "jobs must be at least 1"),
    ({"estimate": "yes"}, TypeError, "estimate must be a bool"),
    ({"wind_height": 0.0}, ValueError, "wind_height must be at least 0.1 m"),
    ({"latitude": [10.0, 20.0]}, ValueError, "latitude has 2 values for 1 stations"),
]


@pytest.mark.parametrize("changes, error, message", ARGUMENT_REFUSALS)
def test_bad_arguments_are_refused(changes, error, message):
    arguments = dict({"latitude": 50.8, "elevation": 100.0}, **changes)
    with pytest.raises(error, match=message):
        vexlo.et0(brussels(), **arguments)


def test_overshooting_humidity_is_clamped():
    got = vexlo.et0(brussels(rhmax=[80.0, 102.5, 90.0]), latitude=50.8, elevation=100.0)
    at_100 = vexlo.et0(brussels(rhmax=[80.0, 100.0, 90.0]), latitude=50.8, elevation=100.0)
    assert same_bits(got["etos"], at_100["etos"])


def test_hourly_records_refuse_the_daily_methods_and_need_a_longitude():
    record = {"time": ["2023-10-01T15:00"], "t": [38.0], "rh": [52.0], "u2": [3.3],
              "rs": [2.45]}
    with pytest.raises(ValueError, match="'hargreaves' has no hourly form"):
        vexlo.et0(record, latitude=16.2, longitude=-16.25, elevation=8.0,
                  methods=["hargreaves"])
    with pytest.raises(TypeError, match="need the longitude"):
        vexlo.et0(record, latitude=16.2, elevation=8.0)
    with pytest.raises(TypeError, match="data must be"):
        vexlo.et0([1, 2, 3], latitude=16.2, elevation=8.0)


def test_frame_refusals_name_the_row():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({k: v for k, v in brussels(uz=[2.0, 2.8, -1.0]).items() if k != "date"},
                         index=pd.to_datetime(brussels()["date"]))
    with pytest.raises(ValueError, match=r"uz at 2023-07-07 00:00:00 \(row 2\): -1.0"):
        vexlo.et0(frame, latitude=50.8, elevation=100.0)


# --- vexlo-table --weather ---------------------------------------------------

def table_with_weather():
    path = os.environ.get("VEXLO_TABLE_BINARY")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("VEXLO_TABLE_BINARY names no vexlo-table")
    helped = subprocess.run([path, "--help"], capture_output=True, text=True)
    if "--weather" not in helped.stdout + helped.stderr:
        pytest.skip("this vexlo-table has no --weather")
    return path


def test_the_module_prints_the_bits_of_vexlo_table(tmp_path):
    table = table_with_weather()
    dates = np.arange("2023-01-01", "2024-01-01", dtype="datetime64[D]")
    record = random_days(1, len(dates), 21)
    names = ("tmax", "tmin", "tdew", "rs", "uz")
    weather = tmp_path / "weather.csv"
    with open(weather, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(("date",) + names)
        for i, date in enumerate(dates):
            writer.writerow([str(date)] + ["" if np.isnan(record[n][0, i]) else
                                           repr(float(record[n][0, i])) for n in names])
    printed = subprocess.run(
        [table, f"--weather={weather}", "--latitude=47.25", "--elevation=420",
         "--wind-height=10", "--et=short,tall,fao56,hargreaves,priestley-taylor",
         "--columns=date,etos,etrs,et0_fao56,et0_hargreaves,et_priestley_taylor"],
        capture_output=True, text=True, check=True).stdout
    rows = list(csv.DictReader(io.StringIO(printed)))
    ours = vexlo.et0({**{n: record[n][0] for n in names}, "date": dates}, latitude=47.25,
                     elevation=420.0, wind_height=10.0, methods=DAILY_METHODS)
    for column, values in ours.items():
        theirs = np.array([float(row[column]) if row[column] else np.nan for row in rows])
        assert same_bits(theirs, values), column


# --- The example -------------------------------------------------------------

def test_station_year_example_writes_the_year_and_its_plot(tmp_path):
    pd = pytest.importorskip("pandas")
    dates = pd.date_range("2023-01-01", "2023-12-31", freq="D")
    record = random_days(1, len(dates), 4, gaps=0.02)
    lines = ["date,TMAX,TMIN,tdew,rs,uz"]
    for i, date in enumerate(dates):
        values = [record[n][0, i] for n in ("tmax", "tmin", "tdew", "rs", "uz")]
        lines.append(f"{date.date()}," + ",".join("-999" if np.isnan(v) else repr(float(v))
                                                   for v in values))
    (tmp_path / "weather.csv").write_text("\n".join(lines) + "\n")
    packages = str(pathlib.Path(vexlo.__file__).resolve().parents[1])
    environment = dict(os.environ, PYTHONPATH=packages, MPLBACKEND="Agg",
                       MPLCONFIGDIR=str(tmp_path / "mpl"))
    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "et0_station_year.py"
    run = subprocess.run(
        [sys.executable, str(example), "weather.csv", "et0.csv", "--latitude=47.25",
         "--elevation=420", "--wind-height=10", "--units=uz=km/h", "--missing=-999",
         "--plot=et0.png"], cwd=tmp_path, env=environment, capture_output=True, text=True,
        timeout=300)
    assert (run.returncode, run.stderr) == (0, "")
    written = pd.read_csv(tmp_path / "et0.csv", index_col="date", parse_dates=True)
    assert list(written.columns) == ["etos", "etrs", "et0_fao56"] and len(written) == 365
    with_gaps = {n: v[0] for n, v in record.items() if n in ("tmax", "tmin", "tdew", "rs", "uz")}
    expected = vexlo.et0(dict(with_gaps, date=dates.values), latitude=47.25, elevation=420.0,
                         wind_height=10.0, units={"uz": "km/h"}, methods=["short"])
    assert np.allclose(written["etos"], expected["etos"], rtol=1e-15, equal_nan=True)
    if "matplotlib is not installed" not in run.stdout:
        assert (tmp_path / "et0.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
