#!/usr/bin/python3
"""A year of reference evapotranspiration for a station's daily weather file.

Reads a CSV file with a date column and the station's daily variables
(tmax, tmin, and whichever of tdew, rhmax, rhmin, rhmean, rs, n, uz or u2
it has; empty fields, NA and the texts of --missing are gaps), computes
ETos, ETrs and FAO-56's ET0 with vexlo.et0, writes them by date and, with
--plot and matplotlib installed, draws them with their monthly sums:

    PYTHONPATH=build/python /usr/bin/python3 examples/et0_station_year.py \\
        weather.csv et0.csv --latitude=50.8 --elevation=100 --wind-height=10 \\
        --units=uz=km/h,rs=W/m2 --plot=et0.png

Needs pandas (Debian: python3-pandas); the plot needs matplotlib
(python3-matplotlib); nothing is shown on screen.
"""

import argparse

import pandas as pd

import vexlo

METHODS = ("short", "tall", "fao56")


def evapotranspiration(weather, latitude, elevation, wind_height, units, estimate):
    """ET0 on the weather's dates, one column per method, mm day-1."""
    return vexlo.et0(weather, latitude=latitude, elevation=elevation, wind_height=wind_height,
                     units=units, methods=METHODS, estimate=estimate)


def draw(et, path):
    try:
        from matplotlib.figure import Figure
    except ImportError:
        print("matplotlib is not installed: no plot (apt-get install python3-matplotlib)")
        return
    figure = Figure(figsize=(9, 6), layout="constrained")
    daily, monthly = figure.subplots(2, 1)
    for column in et.columns:
        daily.plot(et.index, et[column], label=column, linewidth=0.8)
    daily.set_ylabel("ET, mm day⁻¹")
    daily.set_title("Reference evapotranspiration (vexlo.et0)")
    daily.legend(loc="upper right")
    sums = et.groupby(et.index.month).sum(min_count=1)
    width = 0.8 / len(sums.columns)
    for i, column in enumerate(sums.columns):
        monthly.bar(sums.index + (i - 1) * width, sums[column], width=width, label=column)
    monthly.set_ylabel("ET, mm month⁻¹")
    monthly.set_xticks(range(1, 13))
    monthly.set_xticklabels("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split())
    for axes in (daily, monthly):
        axes.grid(alpha=0.3)
    # No software version in the file, so the picture changes only with what it shows.
    figure.savefig(path, dpi=100, metadata={"Software": None})


def pairs(text):
    """VAR=UNIT,... as a dict."""
    return dict(item.split("=", 1) for item in text.split(",") if item) if text else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("weather", help="CSV file with a date column and daily variables")
    parser.add_argument("output", help="CSV file to write: date and one column per method")
    parser.add_argument("--latitude", type=float, required=True, help="degrees north")
    parser.add_argument("--elevation", type=float, required=True, help="m")
    parser.add_argument("--wind-height", type=float, default=2.0, help="the height of uz, m")
    parser.add_argument("--units", type=pairs, help="VAR=UNIT,... as vexlo-table's --input-units")
    parser.add_argument("--missing", default="", help="more texts of gaps, comma separated")
    parser.add_argument("--estimate", action="store_true",
                        help="fill gaps as FAO-56 chapter 3 does")
    parser.add_argument("--plot", help="PNG file to draw the year in")
    arguments = parser.parse_args()
    missing = [text for text in arguments.missing.split(",") if text]
    weather = pd.read_csv(arguments.weather, encoding="utf-8-sig", na_values=missing,
                          parse_dates=["date"], index_col="date")
    et = evapotranspiration(weather, arguments.latitude, arguments.elevation,
                            arguments.wind_height, arguments.units, arguments.estimate)
    et.to_csv(arguments.output, index_label="date")
    if arguments.plot:
        draw(et, arguments.plot)


if __name__ == "__main__":
    main()
