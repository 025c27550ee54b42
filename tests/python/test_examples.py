"""The examples run as a user would start them: the plot headless, writing its
PNG; the station list joined by id; the world's dataset written to netCDF."""

import importlib.util
import io
import os
import pathlib
import struct
import subprocess
import sys

import numpy as np
import pytest

import vexlo
from conftest import REPOSITORY, program


def test_plot_year_writes_a_png(tmp_path):
    pytest.importorskip("matplotlib", reason="the example draws with matplotlib (python3-matplotlib)")
    # The package under test, wherever the tests were told to find it.
    packages = str(pathlib.Path(vexlo.__file__).resolve().parents[1])
    environment = dict(os.environ, MPLBACKEND="Agg", MPLCONFIGDIR=str(tmp_path / "mpl"),
                       PYTHONPATH=packages)
    environment.pop("DISPLAY", None)
    run = subprocess.run(
        [sys.executable, str(REPOSITORY / "examples" / "plot_year.py"), "year.png"],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=120,
    )
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")
    png = (tmp_path / "year.png").read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    assert struct.unpack(">II", png[16:24]) == (800, 700)
    assert len(png) > 10_000


def _run_example(name, arguments, cwd):
    packages = str(pathlib.Path(vexlo.__file__).resolve().parents[1])
    environment = dict(os.environ, PYTHONPATH=packages)
    return subprocess.run([sys.executable, str(REPOSITORY / "examples" / name), *arguments],
                          cwd=cwd, env=environment, capture_output=True, text=True, timeout=300)


def test_station_example_joins_ra_of_2024_by_station_id(tmp_path):
    pandas = pytest.importorskip("pandas")
    (tmp_path / "stations.csv").write_bytes(
        b'\xef\xbb\xbfid,name,lat\r\n7,"Uccle, BE",50.8\r\n8,Quito,-0.18\r\n9,Tromso,69.65\r\n')
    run = _run_example("station_ra_2024.py", ["stations.csv", "ra.csv"], tmp_path)
    assert (run.returncode, run.stderr) == (0, "")
    joined = pandas.read_csv(tmp_path / "ra.csv", dtype={"ra": str})
    assert len(joined) == 3 * 366 and list(joined.columns) == ["id", "name", "lat", "date", "ra",
                                                               "doy"]
    assert list(joined["name"].unique()) == ["Uccle, BE", "Quito", "Tromso"]
    printed = subprocess.run(
        [program("VEXLO_TABLE_BINARY"), "--stations=stations.csv", "--year=2024",
         "--columns=id,date,ra"], cwd=tmp_path, capture_output=True, text=True, check=True)
    table = pandas.read_csv(io.StringIO(printed.stdout), dtype={"ra": str})
    assert (joined["ra"].astype(np.float32).to_numpy().view(np.uint32)
            == table["ra"].astype(np.float32).to_numpy().view(np.uint32)).all()
    assert (joined["date"] == table["date"]).all() and (joined["id"] == table["id"]).all()


def test_world_dataset_example_writes_netcdf(tmp_path):
    xarray = pytest.importorskip("xarray")
    if not any(importlib.util.find_spec(name) for name in ("netCDF4", "h5netcdf")):
        pytest.skip("neither netCDF4 nor h5netcdf is installed")
    run = _run_example("world_dataset.py", ["--year", "2023", "world.nc"], tmp_path)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")
    # h and sumh are in "h": numbers, as xarray reads them back by default.
    with xarray.open_dataset(tmp_path / "world.nc") as written:
        assert dict(written.sizes) == {"lat": 721, "time": 365}
        assert written["ra"].attrs["units"] == "MJ m-2 day-1"
        expected = vexlo.series(written["lat"].values, written["time"].values, declination="fao56")
        assert (written["h"].values.view(np.uint32) == expected["h"].view(np.uint32)).all()
