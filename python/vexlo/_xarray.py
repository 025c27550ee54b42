"""The quantities as an xarray.Dataset, lazily over a dask-backed field."""

import numpy as np

from . import _checks as check
from . import _core
from ._days import DAYS_IN_YEAR, QUANTITIES, compute_days, converted

_UNITS = {"MJ": "MJ m-2 day-1", "W": "W m-2", "mm": "mm day-1"}
# Each quantity's long name and CF unit (None for ra, whose unit is asked for).
_ATTRIBUTES = {key: (long_name, unit or None) for key, long_name, unit in _core.QUANTITIES}
# The year a dataset without dates is computed for: a common year is the
# 365-day year, bit for bit.
_COMMON_YEAR = 2023


def dataset(latitudes, dates=None, *, polar="clip", declination="cooper", units="MJ",
            jobs=None):
    """The quantities as an ``xarray.Dataset`` with coordinates and CF units.

    Parameters
    ----------
    latitudes : float, array_like or xarray.DataArray
        A latitude or a one-dimensional array of them gives dims (lat, time)
        with a ``lat`` coordinate; an ``xarray.DataArray`` of latitudes of any
        dims (a 2-D field of a curvilinear grid, say) gives its dims plus
        time, and keeps its coordinates. A dask-backed DataArray stays lazy:
        each chunk is computed by the library when the result is computed,
        on any dask scheduler (a ``distributed`` cluster too), bit for bit
        as the eager result.
    dates : array_like or None
        As for ``series``: dim ``time`` with a ``time`` coordinate and
        ``doy`` along it. None gives the 365-day year instead: dim ``doy``,
        1 to 365.
    polar, declination
        As for ``year``: the options of vexlo-table of the same names.
    units : {"MJ", "W", "mm"}
        The unit of ``ra``, as for ``year``: MJ m-2 day-1, W m-2 or mm day-1,
        its ``units`` attribute.
    jobs : int or None
        The number of threads of each computation (of each chunk, for a
        dask-backed DataArray); None for the number of processors.

    Returns
    -------
    xarray.Dataset
        One float32 variable per quantity of ``QUANTITIES``, each with
        ``units`` and ``long_name`` (h and sumh in "h", which a netCDF
        reader keeps as numbers, not time spans); ``time`` with its
        ``standard_name`` and ``long_name``; the options and
        ``Conventions = "CF-1.8"`` in the attributes.

    Raises
    ------
    ImportError
        Without xarray (and without dask, for a dask-backed DataArray).
    PolarError, ValueError, TypeError
        As for ``series`` (jobs as for ``grid``); for a dask-backed
        DataArray, a bad latitude or a polar day under ``polar="stop"`` is
        raised when it is computed, and names the latitude's position in the
        whole field (C order), as the eager result does.

    Example: ``vexlo.dataset(np.arange(-90, 90.1, 0.25), ["2024-01-01"]).ra.dims``
    is ``("lat", "time")``.
    """
    xr = _xarray()
    policy = check.policy(polar)
    form = check.declination(declination)
    unit = check.units(units)
    threads = check.jobs(jobs)
    if dates is None:
        doys = np.arange(1, DAYS_IN_YEAR + 1, dtype=np.int32)
        years = np.full(DAYS_IN_YEAR, _COMMON_YEAR, dtype=np.int32)
        day_dim, day_coords = "doy", {"doy": ("doy", doys)}
    else:
        days, years, doys = check.dates(dates)
        day_dim, day_coords = "time", {"time": ("time", days), "doy": ("time", doys)}
    options = {"years": years, "doys": doys, "polar": policy, "declination": form, "units": unit,
               "dated": dates is not None, "jobs": threads}

    if isinstance(latitudes, xr.DataArray):
        field = latitudes
        if _is_dask(field.data):
            # Each chunk gets the positions of its latitudes in the whole
            # field beside them, so that its refusals name those.
            positions = xr.DataArray(field.data.map_blocks(_field_positions, dtype=np.int64),
                                     dims=field.dims)
            outputs = xr.apply_ufunc(
                _dataset_block, field, positions, kwargs=options,
                output_core_dims=[[day_dim]] * len(QUANTITIES),
                dask="parallelized", output_dtypes=[np.float32] * len(QUANTITIES),
                dask_gufunc_kwargs={"output_sizes": {day_dim: len(doys)}})
        else:
            blocks = _dataset_block(np.asarray(field.values), **options)
            outputs = [xr.DataArray(block, dims=field.dims + (day_dim,), coords=field.coords)
                       for block in blocks]
        variables = dict(zip(QUANTITIES, outputs))
        result = xr.Dataset(variables).assign_coords(day_coords)
        if "lat" not in result.coords and "lat" not in result.dims:
            result = result.assign_coords(lat=field.variable)
    else:
        values, _ = check.coordinates(latitudes, "latitudes", 90, "either")
        blocks = _dataset_block(values, **options)
        coords = {"lat": ("lat", values)}
        coords.update(day_coords)
        result = xr.Dataset({key: (("lat", day_dim), block) for key, block in zip(QUANTITIES, blocks)},
                            coords=coords)
        result["lat"].attrs.update(units="degrees_north", standard_name="latitude",
                                   long_name="latitude")
    for key in QUANTITIES:
        long_name, unit_text = _ATTRIBUTES[key]
        result[key].attrs.update(long_name=long_name, units=unit_text or _UNITS[unit])
    result["doy"].attrs.update(long_name="day of the year")
    if "time" in result.coords:
        result["time"].attrs.update(standard_name="time", long_name="time")
    result.attrs.update(Conventions="CF-1.8", source=f"vexlo {_core.__version__}", polar=policy,
                        declination=form)
    return result


def _dataset_block(latitudes, positions=None, *, years, doys, polar, declination, units, dated,
                   jobs):
    """The quantities of a block of latitudes of any shape: a tuple of float32 arrays
    of its shape plus the days. A dask chunk of a dataset is computed here, with
    the positions of its latitudes in the whole field (C order), which its
    refusals name; without them, the block is the field."""
    latitudes = np.asarray(latitudes)
    shape = latitudes.shape + (len(doys),)
    if latitudes.size == 0:
        return tuple(np.zeros(shape, dtype=np.float32) for _ in QUANTITIES)
    index_of = None
    if positions is not None:
        flat_positions = np.asarray(positions).reshape(-1)
        index_of = lambda i: int(flat_positions[i])  # noqa: E731
    flat, _ = check.coordinates(latitudes.reshape(-1), "latitudes", 90, "array", index_of)
    columns = compute_days(flat, years, doys, polar, declination, jobs, in_grid=True, dated=dated,
                           index_of=index_of)
    columns["ra"] = converted(columns["ra"], units)
    return tuple(columns[key].reshape(shape) for key in QUANTITIES)


def _field_positions(block, block_info=None):
    """The positions (C order) in the whole field of a dask chunk's elements."""
    info = block_info[0]
    ranges = [np.arange(start, stop) for start, stop in info["array-location"]]
    return np.ravel_multi_index(np.ix_(*ranges), info["shape"]) if ranges else \
        np.zeros((), dtype=np.int64)


def _is_dask(data):
    return type(data).__module__.split(".")[0] == "dask"


def _xarray():
    try:
        import xarray
    except ImportError as error:
        raise ImportError(
            "vexlo.dataset needs xarray (apt-get install python3-xarray, or pip install xarray); "
            "a dask-backed field needs dask too") from error
    return xarray
