"""Calendar dates in Python: vexlo.series against vexlo-table, bit for bit,
vexlo.dataset's dims, coordinates and units, and a dask-backed field of
latitudes computed on a two-worker distributed cluster."""

import datetime
import subprocess
import warnings
from unittest import mock

import numpy as np
import pytest

import vexlo
from conftest import bits, program

QUANTITIES = vexlo.QUANTITIES
LATITUDES_2024 = np.array([-90, -66.6, -45, -12.5, 0, 23.44, 45, 66.55953979, 67.156242, 75, 90],
                          dtype=np.float32)


def table(args):
    """vexlo-table's csv rows, split into fields."""
    printed = subprocess.run([program("VEXLO_TABLE_BINARY"), *args], capture_output=True,
                             text=True, check=True).stdout.splitlines()
    return np.array([line.split(",") for line in printed[1:]])


@pytest.mark.parametrize("declination", ["cooper", "fao56"])
@pytest.mark.parametrize("polar", ["clip", "nan"])  # stop: test_stop_names_the_date
def test_series_of_2024_is_what_vexlo_table_prints(polar, declination):
    texts = [str(v) for v in LATITUDES_2024]
    rows = table([f"--polar={polar}", f"--declination={declination}", "--year=2024", "--", *texts])
    rows = rows.reshape(len(texts), 366, 12)
    dates = np.arange("2024-01-01", "2025-01-01", dtype="datetime64[D]")
    got = vexlo.series(LATITUDES_2024, dates, polar=polar, declination=declination)
    assert got["date"].dtype == np.dtype("datetime64[D]") and (got["date"] == dates).all()
    assert got["doy"].dtype == np.int32 and (got["doy"] == np.arange(1, 367)).all()
    assert (rows[0, :, 1] == dates.astype(str)).all()
    for k, key in enumerate(QUANTITIES, start=3):
        assert got[key].dtype == np.float32 and got[key].shape == (len(texts), 366)
        assert (bits(rows[:, :, k].astype(np.float32)) == bits(got[key])).all(), key


def test_series_shapes_and_the_kinds_of_dates():
    one = vexlo.series(45.0, ["2024-02-28", "2024-02-29", "2024-03-01"])
    assert one["ra"].shape == (3,) and one["date"].shape == (3,) and one["doy"].shape == (3,)
    assert list(one["doy"]) == [59, 60, 61]
    many = vexlo.series([45.0, -30.0], ["2024-02-29"])
    assert many["ra"].shape == (2, 1) and many["doy"].shape == (1,)
    assert bits(many["ra"][0]) == bits(one["ra"][1:2])
    assert vexlo.series(45.0, [])["ra"].shape == (0,)
    # Every form numpy makes datetime64[D] of gives the same days.
    pandas = pytest.importorskip("pandas")
    forms = [
        ["2023-12-31", "2024-01-01"],
        np.array(["2023-12-31", "2024-01-01"], dtype="datetime64[D]"),
        np.array(["2023-12-31T18:00", "2024-01-01T06:00"], dtype="datetime64[m]"),
        pandas.DatetimeIndex(["2023-12-31", "2024-01-01"]),
        pandas.date_range("2023-12-31", periods=2, freq="D"),
        [datetime.date(2023, 12, 31), datetime.date(2024, 1, 1)],
    ]
    expected = vexlo.series(45.0, forms[0])
    for dates in forms:
        got = vexlo.series(45.0, dates)
        assert (got["date"] == expected["date"]).all() and list(got["doy"]) == [365, 1]
        assert (bits(got["sumh"]) == bits(expected["sumh"])).all()


def test_dates_across_a_new_year_count_within_their_own_year():
    dates = ["2023-12-30", "2023-12-31", "2024-01-01", "2024-01-02", "2024-12-31"]
    got = vexlo.series(45.0, dates)
    assert list(got["doy"]) == [364, 365, 1, 2, 366]
    # 2023 is the 365-day year; 2024 starts afresh and has a day 366.
    common = vexlo.year(45.0)
    assert bits(got["sumh"][:2]).tolist() == bits(common["sumh"][363:]).tolist()
    assert bits(got["p"][:2]).tolist() == bits(common["p"][363:]).tolist()
    assert got["sumh"][2] == common["h"][0]
    rows = table(["--dates=2023-12-30:2024-01-02", "45"])
    for k, key in enumerate(QUANTITIES, start=3):
        assert (bits(rows[:, k].astype(np.float32)) == bits(got[key][:4])).all(), key
    # Any order, and the same date twice.
    shuffled = vexlo.series(45.0, ["2024-12-31", "2023-12-30", "2024-12-31"])
    assert bits(shuffled["ra"]).tolist() == bits(got["ra"][[4, 0, 4]]).tolist()


def test_stop_names_the_date():
    with pytest.raises(vexlo.PolarError) as raised:
        vexlo.series([45.0, 70.0], np.arange("2024-04-01", "2024-07-01", dtype="datetime64[D]"),
                     polar="stop")
    error = raised.value
    assert (error.index, error.day, error.no_sunset) == (1, 141, True)
    assert error.date == np.datetime64("2024-05-20")
    assert str(error) == "latitudes[1] = 70.0: 2024-05-20 (day 141) has no sunset (midnight sun)"


@pytest.mark.parametrize("dates, error, words", [
    (["2023-02-29"], ValueError, "could not be read as dates"),
    (["2024-13-01"], ValueError, "could not be read as dates"),
    (["not a date"], ValueError, "could not be read as dates"),
    (["2024-01-01", "NaT"], ValueError, "dates[1] is NaT"),
    (np.array(["NaT"], dtype="datetime64[D]"), ValueError, "dates[0] is NaT"),
    (np.array(["10000-01-01"], dtype="datetime64[D]"), ValueError, "not in the years 1 to 9999"),
    (np.array(["0000-06-01"], dtype="datetime64[D]"), ValueError, "not in the years 1 to 9999"),
    ([[["2024-01-01"]]], ValueError, "one-dimensional"),
    ("2024-01-01", ValueError, "one-dimensional"),
    (np.datetime64("2024-01-01"), ValueError, "one-dimensional"),
    ([1, 2, 3], TypeError, "must be dates"),
    (np.array([1.5]), TypeError, "must be dates"),
    # A timedelta is a length of time, not a date.
    (np.array([1, 2], dtype="timedelta64[D]"), TypeError, "must be dates"),
    ([datetime.timedelta(days=1)], TypeError, "not timedelta"),
    (datetime.timedelta(days=1), TypeError, "not timedelta"),
    (["2024-01-01", datetime.timedelta(days=1)], TypeError, "not timedelta"),
])
def test_bad_dates(dates, error, words):
    with pytest.raises(error, match=None) as raised:
        vexlo.series(45.0, dates)
    assert words in str(raised.value)


def test_timedelta_index_is_refused_as_dates_and_as_times():
    pd = pytest.importorskip("pandas")
    lengths = pd.to_timedelta([1, 2], unit="D")
    for call in (lambda: vexlo.series(45.0, lengths), lambda: vexlo.dataset(45.0, lengths)):
        with pytest.raises(TypeError, match="must be dates"):
            call()
    for times in (lengths, [datetime.timedelta(hours=1)], np.array([60], dtype="timedelta64[m]")):
        with pytest.raises(TypeError, match="times must be datetimes"):
            vexlo.hourly(45.0, 0.0, times)


def zoned_forms(pd, index):
    """A time-zone-aware index as a user may hold it."""
    return {"DatetimeIndex": index, "Series": pd.Series(index), "Timestamps": list(index),
            "datetimes": [t.to_pydatetime() for t in index]}


def test_dates_of_a_time_zone_are_those_its_clocks_show():
    pd = pytest.importorskip("pandas")
    index = pd.date_range("2024-01-01", periods=3, tz="Asia/Tokyo")  # 15:00 UTC the day before
    want = vexlo.series(45.0, ["2024-01-01", "2024-01-02", "2024-01-03"])
    for form, dates in zoned_forms(pd, index).items():
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            got = vexlo.series(45.0, dates)
            ds = vexlo.dataset(45.0, dates) if xr_present() else None
        assert (got["date"] == want["date"]).all(), form
        for key in QUANTITIES:
            assert (bits(got[key]) == bits(want[key])).all(), (form, key)
        if ds is not None:
            assert (ds["time"].values.astype("datetime64[D]") == want["date"]).all(), form
            assert (bits(ds["ra"].values[0]) == bits(want["ra"])).all(), form


def test_times_of_a_time_zone_are_instants_taken_in_utc():
    pd = pytest.importorskip("pandas")
    index = pd.date_range("2024-06-21 09:00", periods=3, freq="H", tz="Asia/Tokyo")
    want = vexlo.hourly(35.0, 139.0, ["2024-06-21T00:00", "2024-06-21T01:00",
                                      "2024-06-21T02:00"])
    for form, times in zoned_forms(pd, index).items():
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            got = vexlo.hourly(35.0, 139.0, times)
        assert (got["time"] == want["time"]).all(), form
        assert (bits(got["ra"]) == bits(want["ra"])).all(), form


def xr_present():
    try:
        import xarray  # noqa: F401
    except ImportError:
        return False
    return True


@pytest.mark.parametrize("call, error, words", [
    (lambda: vexlo.series(np.zeros((2, 2)), ["2024-01-01"]), ValueError, "one-dimensional"),
    (lambda: vexlo.series(95.0, ["2024-01-01"]), ValueError, "outside [-90, 90]"),
    (lambda: vexlo.series(45.0, ["2024-01-01"], polar="clamp"), ValueError, "polar must be"),
    (lambda: vexlo.series(45.0, ["2024-01-01"], declination="spencer"), ValueError,
     'declination must be "cooper" or "fao56"'),
    (lambda: vexlo.series(45.0, ["2024-01-01"], declination=1), TypeError,
     "declination must be a str"),
    (lambda: vexlo.series("45", ["2024-01-01"]), TypeError, "real numbers"),
    (lambda: vexlo.dataset(45.0, units="kWh"), ValueError, 'units must be "MJ", "W" or "mm"'),
])
def test_bad_arguments(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


# --- vexlo.dataset ---

xr = pytest.importorskip("xarray")

UNITS = {"ra": "MJ m-2 day-1", "dr": "1", "delta": "radian", "a": "1", "omega": "radian",
         "h": "h", "sumh": "h", "b": "1", "p": "percent"}


def test_dataset_dims_coordinates_units_and_bits():
    latitudes = np.arange(-90, 90.1, 7.5)
    dates = np.arange("2023-12-25", "2024-01-08", dtype="datetime64[D]")
    ds = vexlo.dataset(latitudes, dates, declination="fao56")
    assert isinstance(ds, xr.Dataset)
    assert dict(ds.sizes) == {"lat": len(latitudes), "time": len(dates)}
    assert ds["lat"].dtype == np.float32 and ds["lat"].attrs["units"] == "degrees_north"
    assert (ds["time"].values.astype("datetime64[D]") == dates).all()
    assert ds["doy"].dims == ("time",) and list(ds["doy"].values[:8]) == [359, 360, 361, 362, 363,
                                                                         364, 365, 1]
    expected = vexlo.series(latitudes, dates, declination="fao56")
    for key in QUANTITIES:
        variable = ds[key]
        assert variable.dims == ("lat", "time") and variable.dtype == np.float32
        assert variable.attrs["units"] == UNITS[key] and variable.attrs["long_name"]
        assert (bits(variable.values) == bits(expected[key])).all(), key
    assert ds.attrs["declination"] == "fao56" and ds.attrs["polar"] == "clip"


def test_dataset_without_dates_is_the_365_day_year():
    ds = vexlo.dataset([45.0, -30.0])
    assert dict(ds.sizes) == {"lat": 2, "doy": 365}
    assert list(ds["doy"].values[[0, -1]]) == [1, 365]
    for key in QUANTITIES:
        assert (bits(ds[key].values) == bits(vexlo.grid([45.0, -30.0])[key])).all(), key


@pytest.mark.parametrize("units, name", [("W", "W m-2"), ("mm", "mm day-1")])
def test_dataset_units_of_ra(units, name):
    ds = vexlo.dataset([45.0, -12.5], ["2024-06-21", "2024-12-21"], units=units)
    assert ds["ra"].attrs["units"] == name
    rows = table([f"--units={units}", "--dates=2024-06-21:2024-12-21", "45", "-12.5"])
    printed = rows[:, 3].astype(np.float32).reshape(2, -1)[:, [0, -1]]
    assert (bits(ds["ra"].values) == bits(printed)).all()
    ra = vexlo.series([45.0, -12.5], ["2024-06-21", "2024-12-21"])["ra"].astype(np.float64)
    wide = ra * 1e6 / 86400 if units == "W" else ra * 0.408
    assert (bits(ds["ra"].values) == bits(wide.astype(np.float32))).all()


def test_dataset_is_cf_and_its_hours_stay_numbers_when_decoded():
    dated = vexlo.dataset([45.0, -12.5], ["2024-06-21", "2024-12-21"])
    undated = vexlo.dataset([45.0, -12.5])
    for ds in (dated, undated):
        assert ds.attrs["Conventions"] == "CF-1.8"
        # What a netCDF reader does with the attributes: a unit of time
        # ("hours") would make h and sumh timedeltas.
        decoded = xr.decode_cf(ds)
        for key in QUANTITIES:
            assert decoded[key].dtype == np.float32, key
            assert (bits(decoded[key].values) == bits(ds[key].values)).all(), key
    assert dated["time"].attrs == {"standard_name": "time", "long_name": "time"}
    assert "time" not in undated.coords


def test_dataset_round_trip_through_netcdf_keeps_every_quantity(tmp_path):
    pytest.importorskip("netCDF4")
    ds = vexlo.dataset(np.arange(-90, 90.1, 22.5), np.arange("2024-02-27", "2024-03-03",
                                                             dtype="datetime64[D]"), polar="nan")
    ds.to_netcdf(tmp_path / "ra.nc", engine="netcdf4")
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no FutureWarning about decoding timedeltas either
        with xr.open_dataset(tmp_path / "ra.nc", engine="netcdf4") as written:
            written.load()
    assert written.attrs["Conventions"] == "CF-1.8"
    assert written["time"].attrs == {"standard_name": "time", "long_name": "time"}
    assert (written["time"].values == ds["time"].values).all()
    for key in QUANTITIES:
        assert written[key].dtype == np.float32, key
        assert written[key].attrs["units"] == UNITS[key], key
        assert (bits(written[key].values) == bits(ds[key].values)).all(), key


def test_dataset_over_a_curvilinear_field():
    lat2d = xr.DataArray(np.array([[10.0, 20.0, 30.0], [-10.0, -20.0, -30.0]]), dims=("y", "x"),
                         coords={"x": [1, 2, 3]})
    ds = vexlo.dataset(lat2d, ["2024-03-20", "2024-03-21"])
    assert ds["h"].dims == ("y", "x", "time")
    assert ds["h"].shape == (2, 3, 2)
    assert list(ds["x"].values) == [1, 2, 3]
    flat = vexlo.series(lat2d.values.reshape(-1), ["2024-03-20", "2024-03-21"])
    assert (bits(ds["h"].values.reshape(6, 2)) == bits(flat["h"])).all()
    assert (ds["lat"].values == lat2d.values).all()


def test_dataset_needs_xarray():
    with mock.patch.dict("sys.modules", {"xarray": None}):
        with pytest.raises(ImportError, match="vexlo.dataset needs xarray"):
            vexlo.dataset(45.0)
        assert vexlo.series(45.0, ["2024-01-01"])["doy"][0] == 1  # the rest works without it


# --- dask ---

def test_dask_field_stays_lazy_then_equals_the_eager_result_on_a_cluster():
    da = pytest.importorskip("dask.array")
    distributed = pytest.importorskip("distributed")
    latitudes = np.linspace(-89.5, 89.5, 240).astype(np.float32)
    dates = np.arange("2023-12-01", "2024-03-10", dtype="datetime64[D]")
    field = xr.DataArray(da.from_array(latitudes, chunks=50), dims=("cell",))
    computed = mock.Mock(side_effect=vexlo._core.compute_days)
    with mock.patch.object(vexlo._core, "compute_days", computed):
        lazy = vexlo.dataset(field, dates, declination="fao56", units="mm")
        assert computed.call_count == 0  # nothing computed until asked
    for key in QUANTITIES:
        assert isinstance(lazy[key].data, da.Array), key
        assert lazy[key].dims == ("cell", "time")
        assert lazy[key].data.chunks == ((50, 50, 50, 50, 40), (len(dates),))
        assert lazy[key].attrs["units"] == ("mm day-1" if key == "ra" else UNITS[key])
    eager = vexlo.dataset(xr.DataArray(latitudes, dims=("cell",)), dates, declination="fao56",
                          units="mm")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            assert len(client.scheduler_info()["workers"]) == 2
            result = lazy.compute()
    for key in QUANTITIES:
        assert isinstance(result[key].data, np.ndarray)
        assert (bits(result[key].values) == bits(eager[key].values)).all(), key


def test_a_dask_chunk_names_the_position_in_the_whole_field():
    da = pytest.importorskip("dask.array")
    values = np.array([[0.0, 10.0, 20.0], [30.0, 95.0, 40.0], [80.0, 50.0, -60.0]])
    polar = values.copy()
    polar[1, 1] = 0.0  # no refusal: then 80 degrees stops on 21 June
    for field_values, options, words in [
        (values, {}, "latitudes[4] = 95.0 is outside [-90, 90]"),
        (polar, {"polar": "stop"}, "latitudes[6] = 80.0: 2024-06-21 (day 173)"),
    ]:
        # The refused latitude lies in the last chunk of each axis, not first.
        lazy = xr.DataArray(da.from_array(field_values, chunks=(2, 2)), dims=("y", "x"))
        eager = xr.DataArray(field_values, dims=("y", "x"))
        for field in (lazy, eager):
            with pytest.raises(ValueError) as raised:
                vexlo.dataset(field, ["2024-06-21"], **options).compute(scheduler="synchronous")
            assert words in str(raised.value)
            if options:
                assert raised.value.index == 6


def test_dask_field_raises_when_computed():
    da = pytest.importorskip("dask.array")
    field = xr.DataArray(da.from_array(np.array([45.0, 95.0]), chunks=1), dims=("cell",))
    lazy = vexlo.dataset(field, ["2024-01-01"])
    with pytest.raises(ValueError, match="outside"):
        lazy.compute(scheduler="synchronous")
