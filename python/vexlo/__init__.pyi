"""Daily extraterrestrial solar radiation over a 365-day year, as numpy arrays."""

from typing import Literal, SupportsIndex, TypedDict

import numpy as np
import numpy.typing as npt

__version__: str
KEYS: tuple[str, ...]
DAYS_IN_YEAR: int

Polar = Literal["clip", "nan", "stop"]
Latitude = float | np.floating | np.integer

class Columns(TypedDict):
    """One array per quantity: 365 values for a year, (n, 365) for a grid."""

    doy: npt.NDArray[np.int32]
    ra: npt.NDArray[np.float32]  # MJ m-2 day-1
    dr: npt.NDArray[np.float32]
    delta: npt.NDArray[np.float32]  # rad
    a: npt.NDArray[np.float32]
    omega: npt.NDArray[np.float32]  # rad
    h: npt.NDArray[np.float32]  # h
    sumh: npt.NDArray[np.float32]  # h
    b: npt.NDArray[np.float32]
    p: npt.NDArray[np.float32]  # %

class PolarError(ValueError):
    latitude: float
    day: int
    no_sunset: bool
    index: int | None
    def __init__(
        self, latitude: float, day: int, no_sunset: bool, index: int | None = None
    ) -> None: ...

def year(latitude: Latitude, polar: Polar = "clip") -> Columns:
    """The 365 days at one latitude (degrees in [-90, 90]); ra in MJ m-2 day-1."""

def grid(
    latitudes: npt.ArrayLike, polar: Polar = "clip", jobs: SupportsIndex | None = None
) -> Columns:
    """The 365 days at each latitude, as (len(latitudes), 365) arrays."""

class Periods(TypedDict):
    """The periods of ``hourly``: (len(times),) or (n, len(times)) arrays."""

    time: npt.NDArray[np.datetime64]
    doy: npt.NDArray[np.int32]
    ra: npt.NDArray[np.float32]  # MJ m-2 over the period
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
    declination: Literal["cooper", "fao56"] = "cooper",
) -> Periods:
    """Ra of the periods starting at `times` (UTC) at stations; MJ m-2 over each period."""
