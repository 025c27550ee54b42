#!/usr/bin/python3
"""Extraterrestrial radiation in numpy alone, for a benchmark beside vexlo.

The way a pure numpy peer computes Ra: FAO-56 eq. 21 over latitudes x dates
(days), and eqs. 28-33 over stations x period starts (hours and shorter
periods), each a broadcast of the (n, 1) latitudes against the (1, m) days,
in binary64 throughout, with the arc cosine's argument clipped to [-1, 1]
(polar days clipped). The day J comes from the dates in numpy too, as the
peer's caller takes it from its dates. Only Ra is computed: no other
quantity, no rounding to binary32.

    from ra_numpy import ra_daily, ra_hourly
    ra_daily(latitudes, dates)                  # (n, m) MJ m-2 day-1
    ra_hourly(latitudes, longitudes, starts)    # (n, m) MJ m-2 hour-1
"""
import numpy as np

SOLAR_CONSTANT = 0.0820  # Gsc, MJ m-2 min-1


def day_of_year(dates):
    """J of each date (datetime64 of any unit): 1 for 1 January."""
    days = np.asarray(dates, dtype="datetime64[D]")
    return (days - days.astype("datetime64[Y]").astype("datetime64[D]")).astype(np.float64) + 1


def _sun(doy):
    """dr (eq. 23) and the declination (eq. 24) of each J."""
    angle = (2 * np.pi / 365) * doy
    return 1 + 0.033 * np.cos(angle), 0.409 * np.sin(angle - 1.39)


def ra_daily(latitudes, dates):
    """Eq. 21 for each latitude (degrees, rows) on each date (columns)."""
    phi = np.radians(np.asarray(latitudes, dtype=np.float64))[:, None]
    dr, delta = _sun(day_of_year(dates)[None, :])
    omega_s = np.arccos(np.clip(-np.tan(phi) * np.tan(delta), -1, 1))  # eq. 25
    return (24 * 60 / np.pi * SOLAR_CONSTANT) * dr * (
        omega_s * np.sin(phi) * np.sin(delta) + np.cos(phi) * np.cos(delta) * np.sin(omega_s))


def ra_hourly(latitudes, longitudes, starts, minutes=60):
    """Eq. 28 for each station (rows; longitude degrees east) over each period
    of `minutes` that starts at a UTC instant of `starts` (columns)."""
    phi = np.radians(np.asarray(latitudes, dtype=np.float64))[:, None]
    longitude = np.asarray(longitudes, dtype=np.float64)[:, None]
    midpoints = np.asarray(starts, dtype="datetime64[m]") + np.timedelta64(minutes, "m") // 2
    doy = day_of_year(midpoints)[None, :]
    hour = (midpoints - midpoints.astype("datetime64[D]")).astype(np.float64)[None, :] / 60
    dr, delta = _sun(doy)
    b = 2 * np.pi * (doy - 81) / 364  # eq. 33
    season = 0.1645 * np.sin(2 * b) - 0.1255 * np.cos(b) - 0.025 * np.sin(b)  # eq. 32
    omega = np.pi / 12 * ((hour + longitude / 15 + season) - 12)  # eq. 31, UTC
    omega = (omega + np.pi) % (2 * np.pi) - np.pi
    half_width = np.pi * minutes / (24 * 60)  # eqs. 29 and 30
    omega_s = np.arccos(np.clip(-np.tan(phi) * np.tan(delta), -1, 1))
    omega1 = np.clip(omega - half_width, -omega_s, omega_s)
    omega2 = np.clip(omega + half_width, -omega_s, omega_s)
    return (12 * 60 / np.pi * SOLAR_CONSTANT) * dr * (
        (omega2 - omega1) * np.sin(phi) * np.sin(delta)
        + np.cos(phi) * np.cos(delta) * (np.sin(omega2) - np.sin(omega1)))
