#!/usr/bin/python3
"""A 0.25-degree dataset of the daily extraterrestrial radiation, to netCDF.

Computes every quantity for the 721 latitudes from -90 to 90 in steps of
0.25 degrees and the days of a calendar year as an xarray.Dataset, with
CF-style units, and writes it to a netCDF file when netCDF4 or h5netcdf is
installed (Debian: python3-netcdf4); otherwise it prints the dataset:

    PYTHONPATH=build/python /usr/bin/python3 examples/world_dataset.py \\
        --year 2024 world.nc

With --chunks the latitudes are a dask array, computed chunk by chunk by
dask (Debian: python3-dask). Needs xarray (Debian: python3-xarray). h and
sumh have the unit "h", which xarray.open_dataset("world.nc") reads back as
float32 numbers, not time spans.
"""

import argparse
import importlib.util

import numpy as np
import xarray as xr

import vexlo


def world(year, chunks=None):
    latitudes = xr.DataArray(np.arange(-90, 90.001, 0.25), dims=("lat",))
    latitudes = latitudes.assign_coords(lat=latitudes.values)
    if chunks:
        latitudes = latitudes.chunk({"lat": chunks})
    dates = np.arange(f"{year}-01-01", f"{year + 1}-01-01", dtype="datetime64[D]")
    return vexlo.dataset(latitudes, dates, declination="fao56")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", help="netCDF file to write")
    parser.add_argument("--year", type=int, default=2024)
    parser.add_argument("--chunks", type=int, help="latitudes per dask chunk")
    arguments = parser.parse_args()
    dataset = world(arguments.year, arguments.chunks)
    engine = next((name for name in ("netCDF4", "h5netcdf") if importlib.util.find_spec(name)), None)
    if arguments.output and engine:
        dataset.to_netcdf(arguments.output, engine=engine.lower())
    else:
        print(dataset)


if __name__ == "__main__":
    main()
