#!/usr/bin/env python3
"""Reference evapotranspiration over numpy arrays, from the published equations.

The form in which pyet and RefET compute it: every equation of FAO-56
(Allen et al., 1998) and ASCE-EWRI (2005) applied to whole arrays at once,
in binary64. It stands beside vexlo as an independent evaluation (for the
tests) and as the peer to time it against (for the benchmarks).

    daily(method, tmax, tmin, doy, latitude, elevation, ...)   mm per day
    hourly(method, t, year, doy, minute, latitude, longitude, elevation, ...)   mm per hour

Both return a dict of the terms (pressure, gamma, es, ea, slope, u2, ra,
n_max, rs, rso, fcd, rns, rnl, rn, g) and "et". Missing inputs are NaN and
give NaN terms; nothing is estimated. Ra and N come from FAO-56 eqs. 21-34
in binary64 unless given (`ra=`, `n_max=`, hourly `sin_beta=`), so that a
comparison can hand in another program's values.

Run as a script, it times a daily evaluation of `--rows` days:
    python3 bench/et0_numpy.py --rows 3650000
"""

import argparse
import time

import numpy as np

# Method -> (sigma per day, sigma per hour, slope form, Cn/Cd daily,
# Cn/Cd hourly day, Cn/Cd hourly night, G share hourly day/night).
METHODS = {
    "short": dict(sigma_d=4.901e-9, sigma_h=2.042e-10, asce=True,
                  daily=(900.0, 0.34), day=(37.0, 0.24), night=(37.0, 0.96), g=(0.1, 0.5)),
    "tall": dict(sigma_d=4.901e-9, sigma_h=2.042e-10, asce=True,
                 daily=(1600.0, 0.38), day=(66.0, 0.25), night=(66.0, 1.7), g=(0.04, 0.2)),
    "fao56": dict(sigma_d=4.903e-9, sigma_h=2.043e-10, asce=False,
                  daily=(900.0, 0.34), day=(37.0, 0.34), night=(37.0, 0.34), g=(0.1, 0.5)),
    "hargreaves": dict(sigma_d=4.903e-9, sigma_h=None, asce=False),
    "priestley-taylor": dict(sigma_d=4.903e-9, sigma_h=None, asce=False),
}


def _e0(t):
    """FAO-56 eq. 11."""
    return 0.6108 * np.exp(17.27 * t / (t + 237.3))


def _slope(t, asce):
    """FAO-56 eq. 13; ASCE eq. 5 writes 4098 x 0.6108 as 2503."""
    if asce:
        return 2503.0 * np.exp(17.27 * t / (t + 237.3)) / (t + 237.3) ** 2
    return 4098.0 * _e0(t) / (t + 237.3) ** 2


def _missing(shape):
    return np.full(shape, np.nan)


def _given(x, shape):
    return _missing(shape) if x is None else np.broadcast_to(np.asarray(x, dtype=np.float64), shape)


def _first(choices, shape):
    """The first of (usable, value) pairs that is usable, element by element."""
    out = _missing(shape)
    taken = np.zeros(shape, dtype=bool)
    for usable, value in choices:
        pick = usable & ~taken
        out = np.where(pick, value, out)
        taken |= pick
    return out


def _wind2(wind, height):
    """FAO-56 eq. 47; a wind measured at 2 m is u2 itself."""
    if height == 2.0:
        return wind
    return wind * 4.87 / np.log(67.8 * height - 5.42)


def _fcd(rs, rso):
    """ASCE eq. 18, its ratio limited to [0.3, 1]."""
    with np.errstate(divide="ignore", invalid="ignore"):
        ratio = rs / rso
    return 1.35 * np.clip(ratio, 0.3, 1.0) - 0.35


def _rso_full(ra, p, ea, sin_beta):
    """ASCE Appendix D, clean air."""
    w = 0.14 * ea * p + 2.1
    kb = 0.98 * np.exp(-0.00146 * p / sin_beta - 0.075 * (w / sin_beta) ** 0.4)
    kd = np.where(kb >= 0.15, 0.35 - 0.36 * kb, 0.18 + 0.82 * kb)
    return (kb + kd) * ra


def _penman_monteith(slope, rn, g, gamma, t, u2, es, ea, cn, cd):
    """ASCE eq. 1 (FAO-56 eqs. 6 and 53 with their constants)."""
    return ((0.408 * slope * (rn - g) + gamma * (cn / (t + 273.0)) * u2 * (es - ea))
            / (slope + gamma * (1.0 + cd * u2)))


def _phi(latitude):
    return np.float64(np.float32(latitude)) * np.pi / 180.0


def extraterrestrial_daily(doy, latitude):
    """FAO-56 eqs. 21-25 and 34 in binary64: (Ra, N)."""
    phi = _phi(latitude)
    dr = 1 + 0.033 * np.cos(2 * np.pi * doy / 365)
    delta = 0.409 * np.sin(2 * np.pi * doy / 365 - 1.39)
    a = -np.tan(phi) * np.tan(delta)
    ws = np.arccos(np.clip(a, -1.0, 1.0))
    ra = (24 * 60 / np.pi * 0.0820 * dr
          * (ws * np.sin(phi) * np.sin(delta) + np.cos(phi) * np.cos(delta) * np.sin(ws)))
    return ra, 24 / np.pi * ws


def extraterrestrial_hourly(doy, minute, latitude, longitude, utc_offset):
    """FAO-56 eqs. 28-33 for 60-minute periods starting at `minute` of the
    clock `utc_offset` minutes ahead of UTC, ω1 and ω2 clipped to ±ωs
    (ASCE eq. 56): (Ra, sin β at the midpoint)."""
    phi = _phi(latitude)
    dr = 1 + 0.033 * np.cos(2 * np.pi * doy / 365)
    delta = 0.409 * np.sin(2 * np.pi * doy / 365 - 1.39)
    ws = np.arccos(np.clip(-np.tan(phi) * np.tan(delta), -1.0, 1.0))
    b = 2 * np.pi * (doy - 81) / 364
    sc = 0.1645 * np.sin(2 * b) - 0.1255 * np.cos(b) - 0.025 * np.sin(b)
    t_mid = (minute + 30 - utc_offset) / 60.0
    omega = np.pi / 12 * ((t_mid + np.float64(np.float32(longitude)) / 15 + sc) - 12)
    omega = (omega + np.pi) % (2 * np.pi) - np.pi
    w1 = np.clip(omega - np.pi / 24, -ws, ws)
    w2 = np.clip(omega + np.pi / 24, -ws, ws)
    ra = (12 * 60 / np.pi * 0.0820 * dr
          * ((w2 - w1) * np.sin(phi) * np.sin(delta)
             + np.cos(phi) * np.cos(delta) * (np.sin(w2) - np.sin(w1))))
    sin_beta = np.sin(phi) * np.sin(delta) + np.cos(phi) * np.cos(delta) * np.cos(omega)
    return np.maximum(ra, 0.0), sin_beta


def daily(method, tmax, tmin, doy, latitude, elevation, *, tdew=None, q=None, rhmax=None,
          rhmin=None, rhmean=None, rs=None, n=None, wind=None, wind_height=2.0,
          rso="simple", ra=None, n_max=None):
    """A station's days by one method; inputs are arrays of one shape."""
    m = METHODS[method]
    tmax = np.asarray(tmax, dtype=np.float64)
    tmin = np.asarray(tmin, dtype=np.float64)
    shape = tmax.shape
    doy = np.broadcast_to(np.asarray(doy, dtype=np.float64), shape)
    if ra is None or n_max is None:
        ra_eq, n_eq = extraterrestrial_daily(doy, latitude)
        ra = ra_eq if ra is None else ra
        n_max = n_eq if n_max is None else n_max
    ra = np.asarray(ra, dtype=np.float64)
    n_max = np.asarray(n_max, dtype=np.float64)
    tdew, q, rhmax, rhmin, rhmean, rs, n, wind = (
        _given(x, shape) for x in (tdew, q, rhmax, rhmin, rhmean, rs, n, wind))

    tmean = (tmax + tmin) / 2
    p = np.full(shape, 101.3 * ((293 - 0.0065 * elevation) / 293) ** 5.26)
    gamma = 0.000665 * p
    es = (_e0(tmax) + _e0(tmin)) / 2
    # FAO-56's order of preference: dew point, specific humidity, RHmax with
    # RHmin, RHmax alone, RHmean (eqs. 14, 17, 18, 19; ASCE Table 3).
    ea = _first([
        (~np.isnan(tdew), _e0(tdew)),
        (~np.isnan(q), q * p / (0.622 + 0.378 * q)),
        (~np.isnan(rhmax) & ~np.isnan(rhmin) & ~np.isnan(tmin) & ~np.isnan(tmax),
         (_e0(tmin) * rhmax + _e0(tmax) * rhmin) / 200),
        (~np.isnan(rhmax) & ~np.isnan(tmin), _e0(tmin) * rhmax / 100),
        (~np.isnan(rhmean) & ~np.isnan(es), rhmean / 100 * es),
    ], shape)
    ea = np.where(ea > es, es, ea)
    slope = _slope(tmean, m["asce"])
    u2 = _wind2(wind, wind_height)
    # Measured, else Angstrom (FAO-56 eq. 35).
    rs_used = np.where(~np.isnan(rs), rs, (0.25 + 0.50 * n / n_max) * ra)
    if rso == "full":
        phi = _phi(latitude)
        sin_b24 = np.maximum(
            np.sin(0.85 + 0.3 * phi * np.sin(2 * np.pi * doy / 365 - 1.39) - 0.42 * phi ** 2), 0.1)
        rso_v = _rso_full(ra, p, ea, sin_b24)
    else:
        rso_v = (0.75 + 2e-5 * elevation) * ra
    fcd = _fcd(rs_used, rso_v)
    rns = (1 - 0.23) * rs_used
    rnl = (m["sigma_d"] * fcd * (0.34 - 0.14 * np.sqrt(ea))
           * (((tmax + 273.16) ** 4 + (tmin + 273.16) ** 4) / 2))
    rn = rns - rnl
    g = np.zeros(shape)
    if method == "hargreaves":
        et = 0.0023 * (tmean + 17.8) * np.sqrt(tmax - tmin) * (0.408 * ra)
    elif method == "priestley-taylor":
        et = 1.26 * (slope / (slope + gamma)) * ((rn - g) / 2.45)
    else:
        cn, cd = m["daily"]
        et = _penman_monteith(slope, rn, g, gamma, tmean, u2, es, ea, cn, cd)
    return dict(pressure=p, gamma=gamma, es=es, ea=ea, slope=slope, u2=u2, ra=ra, n_max=n_max,
                rs=rs_used, rso=rso_v, fcd=fcd, rns=rns, rnl=rnl, rn=rn, g=g, et=et)


def hourly(method, t, year, doy, minute, latitude, longitude, elevation, *, utc_offset=0,
           tdew=None, q=None, rh=None, rs=None, wind=None, wind_height=2.0, rso="simple",
           ra=None, sin_beta=None):
    """A station's 60-minute periods in time order by one method."""
    m = METHODS[method]
    if m["sigma_h"] is None:
        raise ValueError(f"{method} has no hourly form")
    t = np.asarray(t, dtype=np.float64)
    shape = t.shape
    doy = np.broadcast_to(np.asarray(doy, dtype=np.float64), shape)
    if ra is None or sin_beta is None:
        ra_eq, sb_eq = extraterrestrial_hourly(doy, np.asarray(minute), latitude, longitude,
                                               utc_offset)
        ra = ra_eq if ra is None else ra
        sin_beta = sb_eq if sin_beta is None else sin_beta
    ra = np.asarray(ra, dtype=np.float64)
    sin_beta = np.asarray(sin_beta, dtype=np.float64)
    tdew, q, rh, rs, wind = (_given(x, shape) for x in (tdew, q, rh, rs, wind))

    p = np.full(shape, 101.3 * ((293 - 0.0065 * elevation) / 293) ** 5.26)
    gamma = 0.000665 * p
    es = _e0(t)
    ea = _first([
        (~np.isnan(tdew), _e0(tdew)),
        (~np.isnan(q), q * p / (0.622 + 0.378 * q)),
        (~np.isnan(rh) & ~np.isnan(t), es * rh / 100),
    ], shape)
    ea = np.where(ea > es, es, ea)
    slope = _slope(t, m["asce"])
    u2 = _wind2(wind, wind_height)
    sb = np.maximum(sin_beta, 0.01)
    rso_v = _rso_full(ra, p, ea, sb) if rso == "full" else (0.75 + 2e-5 * elevation) * ra
    # ASCE eq. 45: below 0.3 rad of sun the last high-sun fcd is carried,
    # 1 before the first; a forward fill over the high-sun values.
    high = np.arcsin(np.clip(sin_beta, -1.0, 1.0)) >= 0.3
    own = _fcd(rs, rso_v)
    valid = high & ~np.isnan(own)
    index = np.where(valid, np.arange(shape[0]), -1)
    last = np.maximum.accumulate(index)
    carried = np.where(last >= 0, own[np.maximum(last, 0)], 1.0)
    fcd = np.where(high, own, carried)
    rns = (1 - 0.23) * rs
    rnl = m["sigma_h"] * fcd * (0.34 - 0.14 * np.sqrt(ea)) * (t + 273.16) ** 4
    rn = rns - rnl
    day = rn > 0
    g = np.where(day, m["g"][0], m["g"][1]) * rn
    cn = np.where(day, m["day"][0], m["night"][0])
    cd = np.where(day, m["day"][1], m["night"][1])
    et = _penman_monteith(slope, rn, g, gamma, t, u2, es, ea, cn, cd)
    return dict(pressure=p, gamma=gamma, es=es, ea=ea, slope=slope, u2=u2, ra=ra,
                sin_beta=sb, rs=rs, rso=rso_v, fcd=fcd, fcd_carried=~high, rns=rns, rnl=rnl,
                rn=rn, g=g, et=et)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rows", type=int, default=3_650_000)
    parser.add_argument("--method", default="fao56", choices=sorted(METHODS))
    args = parser.parse_args()
    rng = np.random.default_rng(1)
    doy = np.tile(np.arange(1, 366), args.rows // 365 + 1)[:args.rows]
    tmax = rng.uniform(10, 35, args.rows)
    tmin = tmax - rng.uniform(3, 15, args.rows)
    started = time.perf_counter()
    daily(args.method, tmax, tmin, doy, 45.0, 200.0, rhmax=rng.uniform(60, 100, args.rows),
          rhmin=rng.uniform(20, 60, args.rows), rs=rng.uniform(5, 30, args.rows),
          wind=rng.uniform(0.5, 6, args.rows), wind_height=10.0)
    print(f"{args.rows} days by {args.method}: {time.perf_counter() - started:.3f} s")


if __name__ == "__main__":
    main()
