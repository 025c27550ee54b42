"""vexlo.et0 over an xarray.Dataset: CF names and units, lazily over dask."""

import numpy as np

from . import _et0 as et

# A variable's period in the units of the terms.
_PERIODS = {False: "day", True: "h"}


def dataset_et0(ds, latitude, elevation, longitude, wind_height, units, options):
    """et0() of a Dataset with dims (time, ...): gridded fields or a station
    collection (time, station); see et0() for the arguments."""
    import xarray as xr

    if "time" not in ds.dims:
        raise ValueError("the Dataset needs a time dimension")
    if ds["time"].dtype.kind != "M":
        raise TypeError(f"the Dataset's time must be datetime64, not {ds['time'].dtype}")
    timeline = et._Timeline(ds["time"].values, None, "time")
    hourly = timeline.hourly
    cf = et._CF_HOURLY if hourly else et._CF_DAILY
    variables = et._HOURLY if hourly else et._DAILY
    methods = et._methods(options["methods"], hourly)
    units = units or {}
    if not isinstance(units, dict):
        raise TypeError(f"units must be a dict from variable to unit, not {type(units).__name__}")

    chosen = {}  # variable -> (the Dataset's name, its unit, whether its name is CF's)
    for name in ds.data_vars:
        if name in cf:
            variable, named_cf = cf[name], True
        elif isinstance(name, str) and name.lower() in variables:
            variable, named_cf = name.lower(), False
        else:
            continue
        if variable in chosen:
            raise ValueError(f"{chosen[variable][0]!r} and {name!r} are both {variable}")
        kind = et._KINDS[variable]
        spelled = units.get(name, units.get(variable, ds[name].attrs.get("units")))
        if spelled is None:
            if named_cf:
                raise ValueError(f"{name} has no units attribute (give units={{{name!r}: ...}})")
            spelled = next(iter(et._CONVERSIONS[kind]))
        chosen[variable] = (name, et._unit(kind, spelled, name), named_cf)
    for key in units:
        if key not in ds.data_vars:
            raise ValueError(f"units: {key!r} is not a variable of the Dataset")
    if not chosen:
        raise ValueError(f"the Dataset has none of the variables et0 takes ({', '.join(cf)}, or "
                         f"{', '.join(variables)})")

    arrays = []
    for variable, (name, _, _) in chosen.items():
        array = ds[name]
        if "time" not in array.dims:
            raise ValueError(f"{name} has no time dimension")
        if array.dtype.kind not in "fiu":
            raise TypeError(f"{name} must be real numbers, not {array.dtype}")
        arrays.append(array)
    template = xr.broadcast(*arrays)[0]
    dims = template.dims
    space = tuple(d for d in dims if d != "time")
    shape = tuple(template.sizes[d] for d in space)
    lazy = any(array.chunks is not None for array in arrays)

    def field(value, name):
        """A per-station argument as a DataArray on the space dims."""
        if isinstance(value, xr.DataArray):
            if "time" in value.dims:
                raise ValueError(f"{name} must not vary with time")
            return value
        array = np.asarray(value, dtype=np.float64) if not isinstance(value, (str, bytes)) \
            else None
        if array is None or array.dtype.kind not in "fiu":
            raise TypeError(f"{name} must be a number, an array or a DataArray")
        if array.ndim == 0:
            return xr.DataArray(array)
        if array.shape != shape:
            raise ValueError(f"{name} of shape {array.shape} is not on the Dataset's {space} "
                             f"{shape}")
        return xr.DataArray(array, dims=space)

    if latitude is None:
        if "lat" not in ds.variables:
            raise TypeError("the Dataset has no lat coordinate: give latitude=")
        latitude = ds["lat"]
    lat = field(latitude, "latitude")
    if hourly:
        if longitude is None:
            if "lon" not in ds.variables:
                raise TypeError("hourly records need a lon coordinate or longitude=")
            longitude = ds["lon"]
        lon = field(longitude, "longitude")
    else:
        lon = xr.DataArray(np.float64(0.0))
    if elevation is None:
        if "orog" not in ds.variables:
            raise TypeError("et0() needs orog in the Dataset or elevation=metres")
        elevation = ds["orog"]
    elev = field(elevation, "elevation")
    if "uz" in chosen and chosen["uz"][2]:
        heights = ds[chosen["uz"][0]].coords.get("height")
        height = xr.DataArray(np.float64(et._CF_WIND_HEIGHT if heights is None else
                                         float(heights.values.reshape(-1)[0])))
        if heights is not None and heights.size != 1:
            raise ValueError(f"{chosen['uz'][0]}: its height coordinate must be one value")
    else:
        height = field(wind_height, "wind_height")
    station = xr.DataArray(np.arange(int(np.prod(shape)), dtype=np.int64).reshape(shape),
                           dims=space)
    if lazy:
        chunks = {d: c for d, c in template.chunksizes.items() if d in space}
        station = station.chunk(chunks)
        arrays = [array.chunk({"time": -1}) for array in arrays]

    outputs = [et.METHODS[m] for m in methods]
    if options["terms"]:
        outputs += [t for t in et.TERMS if not (hourly and t == "n_max")]
    kwargs = {
        "variables": list(chosen), "labels": [name for name, _, _ in chosen.values()],
        "units": [unit for _, unit, _ in chosen.values()], "space": space, "shape": shape,
        "times": ds["time"].values, "hourly": hourly, "methods": methods,
        "rso": options["rso"], "estimate": options["estimate"], "terms": options["terms"],
        "jobs": options["jobs"], "outputs": outputs,
    }
    extras = [lat, lon, elev, height, station]
    results = xr.apply_ufunc(
        _block, *arrays, *extras, kwargs=kwargs,
        input_core_dims=[["time"]] * len(arrays) + [[]] * len(extras),
        output_core_dims=[["time"]] * len(outputs),
        dask="parallelized", output_dtypes=[np.float64] * len(outputs),
    )
    if len(outputs) == 1:
        results = (results,)
    period = _PERIODS[hourly]
    variables_out = {}
    for name, result in zip(outputs, results):
        result = result.transpose(*dims)
        if name in et._LONG_NAMES:
            result.attrs = {"long_name": et._LONG_NAMES[name], "units": f"mm {period}-1"}
        else:
            long_name, unit = et._TERM_ATTRIBUTES[name]
            result.attrs = {"long_name": long_name, "units": unit.format(period=period)}
        variables_out[name] = result
    out = xr.Dataset(variables_out)
    out.attrs = {"methods": ",".join(methods), "rso": options["rso"],
                 "estimate": int(options["estimate"])}
    return out


def _block(*arrays, variables, labels, units, space, shape, times, hourly, methods, rso,
           estimate, terms, jobs, outputs):
    """The outputs of one block: inputs (..., time), then the latitudes,
    longitudes, elevations, wind heights and the stations' positions in the
    whole Dataset, each (...)."""
    count = len(variables)
    inputs, extras = arrays[:count], arrays[count:]
    lead = np.broadcast_shapes(*(a.shape[:-1] for a in inputs), *(np.shape(e) for e in extras))
    T = len(times)
    stations = int(np.prod(lead))
    lat, lon, elev, height, station = (np.broadcast_to(e, lead).reshape(stations) for e in extras)
    timeline = et._Timeline(times, "hourly" if hourly else "daily", "time")
    labelled = dict(zip(variables, labels))

    def where(label, s, t):
        return f"{label} at time={times[t]}, {_position(station, shape, space, s)}"

    values = {}
    for variable, unit, array in zip(variables, units, inputs):
        data = np.broadcast_to(np.asarray(array, dtype=np.float64), lead + (T,))
        values[variable] = et._converted(data.reshape(stations, T), et._KINDS[variable], unit,
                                         timeline.seconds)
    latitudes = _coordinates(lat, station, shape, space, "latitude", 90)
    longitudes = _coordinates(lon, station, shape, space, "longitude", 180)
    elevations = _finite(elev, station, shape, space, "elevation")
    heights = _finite(height, station, shape, space, "wind_height")
    et._wind_heights_checked(heights)
    result = et._compute(values, labelled, where, timeline, latitudes, longitudes, elevations,
                         heights, methods, rso, estimate, terms, jobs)
    blocks = tuple(result[name].reshape(lead + (T,)) for name in outputs)
    return blocks if len(blocks) > 1 else blocks[0]


def _position(station, shape, space, s):
    at = tuple(int(i) for i in np.unravel_index(int(station[s]), shape))
    return ", ".join(f"{d}={i}" for d, i in zip(space, at)) or "the station"


def _coordinates(values, station, shape, space, name, bound):
    values = np.asarray(values, dtype=np.float64)
    singles = values.astype(np.float32)
    with np.errstate(invalid="ignore"):
        bad = ~((singles >= -bound) & (singles <= bound))
    if bad.any():
        s = int(np.argmax(bad))
        raise ValueError(f"{name} at {_position(station, shape, space, s)} = {values[s]} is "
                         f"outside [-{bound}, {bound}]")
    return np.ascontiguousarray(singles)


def _finite(values, station, shape, space, name):
    values = np.ascontiguousarray(values, dtype=np.float64)
    bad = ~np.isfinite(values)
    if bad.any():
        s = int(np.argmax(bad))
        raise ValueError(f"{name} at {_position(station, shape, space, s)} = {values[s]} is not "
                         "finite")
    return values

