"""Daily extraterrestrial solar radiation, as numpy arrays and xarray datasets."""

from collections.abc import Sequence
from typing import Any, Literal, SupportsIndex, TypedDict

import numpy as np
import numpy.typing as npt

__version__: str
KEYS: tuple[str, ...]
QUANTITIES: tuple[str, ...]
DAYS_IN_YEAR: int

Polar = Literal["clip", "nan", "stop"]
DeclinationForm = Literal["cooper", "fao56"]
Units = Literal["MJ", "W", "mm"]
# One latitude: a real number, a numpy scalar or a 0-d array.
Latitude = float | np.floating | np.integer | npt.NDArray[np.floating | np.integer]
# A clock's minutes ahead of UTC, or "+HH:MM", "-HH:MM" or "Z".
UtcOffset = SupportsIndex | str

class Columns(TypedDict):
    """One array per quantity: 365 values for a year, (n, 365) for a grid."""

    doy: npt.NDArray[np.int32]
    ra: npt.NDArray[np.float32]  # MJ m-2 day-1, W m-2 or mm day-1
    dr: npt.NDArray[np.float32]
    delta: npt.NDArray[np.float32]  # rad
    a: npt.NDArray[np.float32]
    omega: npt.NDArray[np.float32]  # rad
    h: npt.NDArray[np.float32]  # h
    sumh: npt.NDArray[np.float32]  # h
    b: npt.NDArray[np.float32]
    p: npt.NDArray[np.float32]  # %

class Series(Columns):
    """The dates, and one array per quantity: (len(dates),) or (n, len(dates)).

    sumh counts from 1 January of each date's year, p is the % of the date's
    calendar year.
    """

    date: npt.NDArray[np.datetime64]

class PolarError(ValueError):
    latitude: float
    day: int
    no_sunset: bool
    index: int | None
    date: np.datetime64 | None
    def __init__(
        self,
        latitude: float,
        day: int,
        no_sunset: bool,
        index: int | None = None,
        date: np.datetime64 | None = None,
    ) -> None: ...

def year(
    latitude: Latitude,
    *,
    polar: Polar = "clip",
    declination: DeclinationForm = "cooper",
    units: Units = "MJ",
) -> Columns:
    """The 365 days at one latitude (degrees in [-90, 90]); ra in MJ m-2 day-1 by default."""

def grid(
    latitudes: npt.ArrayLike,
    *,
    polar: Polar = "clip",
    declination: DeclinationForm = "cooper",
    units: Units = "MJ",
    jobs: SupportsIndex | None = None,
) -> Columns:
    """The 365 days at each latitude, as (len(latitudes), 365) arrays."""

def series(
    latitudes: Latitude | npt.ArrayLike,
    dates: npt.ArrayLike,
    *,
    polar: Polar = "clip",
    declination: DeclinationForm = "cooper",
    units: Units = "MJ",
    jobs: SupportsIndex | None = None,
) -> Series:
    """The quantities on calendar dates; ra in MJ m-2 day-1 by default."""

def dataset(
    latitudes: Latitude | npt.ArrayLike | Any,
    dates: npt.ArrayLike | None = None,
    *,
    polar: Polar = "clip",
    declination: DeclinationForm = "cooper",
    units: Units = "MJ",
    jobs: SupportsIndex | None = None,
) -> Any:
    """An xarray.Dataset with dims (lat, time), (lat, doy), or a DataArray's dims plus time."""

class Periods(TypedDict):
    """The periods of ``hourly``: (len(times),) or (n, len(times)) arrays."""

    time: npt.NDArray[np.datetime64]
    doy: npt.NDArray[np.int32]
    ra: npt.NDArray[np.float32]  # MJ m-2 over the period, W m-2 or mm
    omega: npt.NDArray[np.float32]  # rad
    omega1: npt.NDArray[np.float32]  # rad
    omega2: npt.NDArray[np.float32]  # rad

def hourly(
    latitudes: Latitude | npt.ArrayLike,
    longitudes: Latitude | npt.ArrayLike,
    times: npt.ArrayLike,
    *,
    minutes: SupportsIndex = 60,
    polar: Polar = "clip",
    declination: DeclinationForm = "cooper",
    units: Units = "MJ",
    utc_offset: UtcOffset = 0,
    jobs: SupportsIndex | None = None,
) -> Periods:
    """Ra of the periods starting at the instants `times` at stations; MJ m-2 by default."""

EtMethod = Literal["short", "tall", "fao56", "hargreaves", "priestley-taylor"]
ClearSkyForm = Literal["simple", "full"]
# A number per station: one for all, an array, or an xarray.DataArray.
StationValues = float | npt.ArrayLike | Any

def et0(
    data: Any,
    *,
    latitude: StationValues | None = None,
    elevation: StationValues | None = None,
    longitude: StationValues | None = None,
    wind_height: StationValues = 2.0,
    methods: Sequence[EtMethod] = ("short",),
    rso: ClearSkyForm = "simple",
    units: dict[str, str] | None = None,
    estimate: bool = False,
    terms: bool = False,
    jobs: SupportsIndex | None = None,
) -> Any:
    """Reference ET of a DataFrame, a dict of arrays or an xarray.Dataset, in mm per period."""
