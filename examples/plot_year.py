#!/usr/bin/python3
"""Extraterrestrial radiation and daylight hours over the year, as a PNG.

Draws RA and H for the 365 days at 0, 30, 60 and 75 degrees north, polar days
clipped (no daylight in the polar night, 24 hours in the midnight sun):

    PYTHONPATH=build/python /usr/bin/python3 examples/plot_year.py docs/year.png

Needs matplotlib (Debian: python3-matplotlib); nothing is shown on screen.
"""

import argparse

from matplotlib.figure import Figure

import vexlo

LATITUDES = (0.0, 30.0, 60.0, 75.0)
MONTH_STARTS = (1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335)
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def draw(path):
    figure = Figure(figsize=(8, 7), layout="constrained")
    radiation, daylight = figure.subplots(2, 1, sharex=True)
    for latitude in LATITUDES:
        year = vexlo.year(latitude, polar="clip")
        label = f"{latitude:g}° N"
        radiation.plot(year["doy"], year["ra"], label=label)
        daylight.plot(year["doy"], year["h"], label=label)

    radiation.set_title("Extraterrestrial radiation and daylight hours (vexlo, polar days clipped)")
    radiation.set_ylabel("RA, extraterrestrial radiation (MJ m⁻² day⁻¹)")
    # A little room below 0 and above 24, so that the polar night's zeros and
    # the midnight sun's 24 hours show rather than run along the frame.
    radiation.set_ylim(bottom=-1)
    daylight.set_ylabel("H, daylight hours (h)")
    daylight.set_ylim(-0.6, 24.6)
    daylight.set_yticks(range(0, 25, 4))
    daylight.set_xlabel("DOY, day of the year (1 to 365)")
    daylight.set_xlim(1, 365)
    daylight.set_xticks(MONTH_STARTS)
    daylight.set_xticklabels([f"{day}\n{month}" for day, month in zip(MONTH_STARTS, MONTHS)])
    for axes in (radiation, daylight):
        axes.grid(alpha=0.3)
    radiation.legend(title="Latitude", loc="upper right", ncols=2)

    # No software version in the file, so the picture changes only with what it shows.
    figure.savefig(path, dpi=100, metadata={"Software": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("png", nargs="?", default="year.png",
                        help="the picture to write (default year.png)")
    draw(parser.parse_args().png)


if __name__ == "__main__":
    main()
