#!/usr/bin/python3
"""Extraterrestrial radiation of a station list over 2024, joined in pandas.

Reads a CSV file of stations with an id column and a latitude column (named
lat or latitude), computes Ra for every day of 2024 (366 days, 29 February
included) with vexlo.series, and writes one row per station and day, joined
by station id with the file's other columns:

    PYTHONPATH=build/python /usr/bin/python3 examples/station_ra_2024.py \\
        stations.csv ra2024.csv

The same table comes from the command line too, without Python:

    vexlo-table --stations=stations.csv --year=2024 --columns=id,date,ra

Needs pandas (Debian: python3-pandas).
"""

import argparse

import numpy as np
import pandas as pd

import vexlo


def radiation(stations, year=2024, id_column="id"):
    """One row per station and day: the station's columns, date, doy and ra."""
    latitude = next(c for c in stations.columns if c.lower() in ("lat", "latitude"))
    dates = pd.date_range(f"{year}-01-01", f"{year}-12-31", freq="D")
    days = vexlo.series(stations[latitude].to_numpy(np.float64), dates)
    ra = pd.DataFrame(days["ra"], index=stations[id_column], columns=days["date"])
    long = ra.stack().rename("ra").reset_index().rename(columns={"level_1": "date"})
    long["doy"] = np.tile(days["doy"], len(stations))
    return stations.merge(long, on=id_column, validate="one_to_many")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stations", help="CSV file with an id and a lat or latitude column")
    parser.add_argument("output", help="CSV file to write")
    parser.add_argument("--id-column", default="id", help="the column naming each station")
    parser.add_argument("--year", type=int, default=2024)
    arguments = parser.parse_args()
    stations = pd.read_csv(arguments.stations, encoding="utf-8-sig")
    radiation(stations, arguments.year, arguments.id_column).to_csv(arguments.output, index=False)


if __name__ == "__main__":
    main()
