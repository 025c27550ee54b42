"""The compiled part of vexlo (python/core.cpp, python/hourly.cpp, python/et.cpp): what the
package's modules call, with the arguments they have checked."""

from typing import Any

import numpy as np
import numpy.typing as npt

__version__: str
DAYS_IN_YEAR: int
# The lanes the daily formulas use: "none", "sse2", "avx2", ... (VEXLO_LANES).
LANES: str
# (key, long name, unit): the unit "" where it is that of the units asked for.
QUANTITIES: tuple[tuple[str, str, str], ...]

_Columns = dict[str, npt.NDArray[Any]]
_Singles = npt.NDArray[np.float32]
_Counts = npt.NDArray[np.int32]

# jobs: threads, 0 for one per processor; ra in MJ (the package converts
# it); utc_offset: the minutes the periods' clock is ahead of UTC. A stop comes back as the row (or
# station) that stopped, None without one, and where it did.
def days_of_dates(days: npt.NDArray[np.int64]) -> tuple[_Counts, _Counts, int]: ...
def year(latitude: float, polar: str, declination: str) -> tuple[_Columns, int, bool]: ...
# year()'s columns for a float latitude in range and options named exactly; None otherwise.
def plain_year(latitude: object, polar: object, declination: object) -> _Columns | None: ...
def compute(
    latitudes: _Singles, polar: str, declination: str, jobs: int
) -> tuple[_Columns, int | None, int, bool]: ...
def compute_days(
    latitudes: _Singles, years: _Counts, doys: _Counts, polar: str, declination: str, jobs: int
) -> tuple[_Columns, int | None, int, bool]: ...
def hourly(
    latitudes: _Singles,
    longitudes: _Singles,
    starts: npt.NDArray[np.int64],
    minutes: int,
    polar: str,
    declination: str,
    utc_offset: int,
    jobs: int,
) -> tuple[_Columns, int | None, int, bool]: ...

# Reference evapotranspiration (python/et.cpp): inputs by name as float64
# (stations, times) arrays in the library's units; each method's ET by its
# name and the terms in `want` (of the first method) come back likewise.
_Reals = npt.NDArray[np.float64]

def value_ranges(
    inputs: dict[str, _Reals], lower: str, upper: str, jobs: int
) -> tuple[dict[str, tuple[float, float]], bool]: ...
def et_days(
    latitudes: _Singles,
    elevations: _Reals,
    wind_heights: _Reals,
    years: _Counts,
    doys: _Counts,
    inputs: dict[str, _Reals],
    methods: list[str],
    rso: str,
    estimate: bool,
    want: list[str],
    jobs: int,
) -> _Columns: ...
def et_hours(
    latitudes: _Singles,
    longitudes: _Singles,
    elevations: _Reals,
    wind_heights: _Reals,
    years: _Counts,
    doys: _Counts,
    minutes: _Counts,
    inputs: dict[str, _Reals],
    methods: list[str],
    rso: str,
    estimate: bool,
    want: list[str],
    jobs: int,
) -> _Columns: ...
def et_day(
    latitude: float,
    elevation: float,
    year: int,
    doy: int,
    record: dict[str, float],
    wind_height: float,
    method: str,
    rso: str,
    estimate: bool,
) -> dict[str, float]: ...
def et_hour(
    latitude: float,
    longitude: float,
    elevation: float,
    year: int,
    doy: int,
    minute: int,
    utc_offset: int,
    record: dict[str, float],
    wind_height: float,
    method: str,
    rso: str,
    estimate: bool,
    fcd: float,
) -> tuple[dict[str, float], float]: ...
