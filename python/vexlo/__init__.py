"""Daily extraterrestrial solar radiation, as numpy arrays and xarray datasets.

The values are those of vexlo's report, bit for bit: every quantity is a
binary32 number computed from binary64 intermediates, the same on every
machine. ``year`` gives the 365-day year of one latitude, ``grid`` the years
of many, computed in parallel; ``series`` gives calendar dates (leap days
included), and ``dataset`` an ``xarray.Dataset`` with coordinates and units,
lazily over a dask-backed field of latitudes.

Each result is a dict of numpy arrays, one element per day (day 1 first):

========  ==============================================  =================
key       quantity                                        unit
========  ==============================================  =================
``doy``   day of the year, 1 to 365 (int32)
``ra``    extraterrestrial radiation                      MJ m-2 day-1
``dr``    inverse relative Earth-Sun distance
``delta`` solar declination                               rad
``a``     cosine of the sunset hour angle, -tan(phi) tan(delta)
``omega`` sunset hour angle                               rad
``h``     daylight hours                                  h
``sumh``  daylight hours of days 1 to doy                 h
``b``     geometric daily radiation factor
``p``     the day's share of the year's daylight hours    %
========  ==============================================  =================

All but ``doy`` are float32. A day with ``a`` > 1 has no sunrise (polar
night), one with ``a`` < -1 no sunset (midnight sun); ``polar`` says what
such a day gets:

- ``"clip"`` (default): omega is 0 or 3.14159, as FAO-56 does, so h is
  exactly 0 or 24, and the later quantities follow from that omega;
- ``"nan"``: omega, h, b and ra are NaN on those days, sumh from the first
  of them on, and p on every day, as in vexlo's ignore mode;
- ``"stop"``: such a day raises ``PolarError``, as vexlo's run stops there.

On every day where |a| < 1 the three give the same bits (clip takes an a
of exactly 1 or -1 as a polar day too).

Dates: the day of the year J runs from 1 (1 January) to 365, or 366 in a
leap year (29 February is day 60), and the day angles keep 365 in their
denominators, as FAO-56 does. ``sumh`` counts from 1 January of each date's
own year, and ``p`` is the share of that whole calendar year's total.
``declination`` chooses Cooper's form, the report's (``"cooper"``), or
FAO-56 eq. 24 (``"fao56"``), and ``units`` the unit of ra: ``"MJ"`` (MJ
m-2 day-1, the default), ``"W"`` (W m-2) or ``"mm"`` (equivalent
evaporation, mm day-1). Every function that computes ra (``year``,
``grid``, ``series``, ``dataset``, ``hourly``) takes ``polar``,
``declination`` and ``units`` as keywords, with the names, values and bits
of vexlo-table's ``--polar``, ``--declination`` and ``--units``; ``hourly``
takes ``utc_offset`` too, as ``--utc-offset``.

Latitudes: a ``numpy.float32`` is computed at as it is; a Python float (a
binary64 number) is rounded once to binary32, which for about 2 in 10,000
random values is not the binary32 vexlo-table reads from the same digits
(``vexlo.year(1.0000000597)`` computes at 0x3f800001, ``vexlo-table
1.0000000597`` at 1.0); a negative zero stays negative.

Example:

>>> import vexlo
>>> print(vexlo.year(45.0)["ra"][0])
10.725852
"""

from . import _core
from ._days import DAYS_IN_YEAR, KEYS, QUANTITIES, grid, series, year
from ._errors import PolarError
from ._et0 import et0
from ._hourly import hourly
from ._xarray import dataset

__version__: str = _core.__version__
DAYS_IN_YEAR: int

__all__ = ["DAYS_IN_YEAR", "KEYS", "PolarError", "QUANTITIES", "__version__", "dataset", "et0",
           "grid", "hourly", "series", "year"]

# The functions and PolarError are vexlo's wherever they are written: help()
# names them so, a traceback says vexlo.PolarError, and a pickled error
# refers to vexlo.PolarError.
for _public in (PolarError, dataset, et0, grid, hourly, series, year):
    _public.__module__ = __name__
del _public
