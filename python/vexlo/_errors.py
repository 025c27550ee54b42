"""PolarError, and the way a refusal names a latitude."""

import numpy as np


def _named(value, index, name="latitudes"):
    """'latitude 75.0', or 'latitudes[3] = 75.0' for one of a grid's."""
    # str() of a float or a numpy scalar is the shortest text that reads back.
    text = str(value)
    return f"{name[:-1]} {text}" if index is None else f"{name}[{index}] = {text}"


class PolarError(ValueError):
    """A day without sunrise or sunset, under ``polar="stop"``.

    Attributes
    ----------
    latitude : float
        The latitude in degrees, as the binary32 value it was computed at.
    day : int
        The first day of the year (1 to 365) without sunrise or sunset.
    no_sunset : bool
        True for midnight sun (a < -1), False for polar night (a > 1).
    index : int or None
        The position of the latitude among those given to ``grid``,
        ``series`` or ``dataset``; None for ``year`` and one latitude.
    date : numpy.datetime64 or None
        The date of that day, for ``series`` and ``dataset`` with dates.

    Example: ``vexlo.year(75.0, polar="stop")`` raises it with day 1.
    """

    def __init__(self, latitude, day, no_sunset, index=None, date=None):
        self.latitude = float(latitude)
        self.day = int(day)
        self.no_sunset = bool(no_sunset)
        self.index = index
        self.date = None if date is None else np.datetime64(date, "D")
        what = "no sunset (midnight sun)" if no_sunset else "no sunrise (polar night)"
        when = f"day {self.day}" if date is None else f"{self.date} (day {self.day})"
        super().__init__(f"{_named(np.float32(latitude), index)}: {when} has {what}")

    def __reduce__(self):
        return type(self), (self.latitude, self.day, self.no_sunset, self.index, self.date)
