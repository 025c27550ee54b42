"""Every refusal is an exception of the kind numpy users expect, saying why."""

import pickle

import numpy as np
import pytest

import vexlo
from conftest import bits

CASES = [
    # (call, exception, text in its message)
    (lambda: vexlo.year(75.0, "stop"), vexlo.PolarError,
     "latitude 75.0: day 1 has no sunrise (polar night)"),
    (lambda: vexlo.year(66.6, "stop"), vexlo.PolarError,
     "latitude 66.6: day 169 has no sunset (midnight sun)"),
    (lambda: vexlo.grid([0, -80], "stop"), vexlo.PolarError,
     "latitudes[1] = -80.0: day 1 has no sunset (midnight sun)"),
    (lambda: vexlo.year(90.01), ValueError, "latitude 90.01 is outside [-90, 90]"),
    (lambda: vexlo.year(-91), ValueError, "latitude -91 is outside [-90, 90]"),
    (lambda: vexlo.year(10**400), ValueError, "is outside [-90, 90]"),
    (lambda: vexlo.year(float("nan")), ValueError, "latitude nan is not finite"),
    (lambda: vexlo.year(float("-inf")), ValueError, "latitude -inf is not finite"),
    (lambda: vexlo.year(np.float32("inf")), ValueError, "latitude inf is not finite"),
    (lambda: vexlo.grid([0, 1e39]), ValueError, "latitudes[1] = 1e+39 is outside [-90, 90]"),
    (lambda: vexlo.grid(np.array([0, 90, np.nan])), ValueError,
     "latitudes[2] = nan is not finite"),
    (lambda: vexlo.grid([[0, 1]]), ValueError, "one-dimensional, not of shape (1, 2)"),
    (lambda: vexlo.year(0, "NaN"), ValueError, "polar must be \"clip\", \"nan\" or \"stop\""),
    (lambda: vexlo.grid([0], jobs=0), ValueError, "jobs must be at least 1, not 0"),
    (lambda: vexlo.year("45"), TypeError, "latitude must be a real number, not str"),
    (lambda: vexlo.year(None), TypeError, "not NoneType"),
    (lambda: vexlo.year(True), TypeError, "not bool"),
    (lambda: vexlo.year(45 + 0j), TypeError, "not complex"),
    (lambda: vexlo.year(np.array([45.0])), TypeError, "latitude must be a real number, not ndarray"),
    (lambda: vexlo.grid("45"), TypeError, "not str"),
    (lambda: vexlo.grid(b"45"), TypeError, "array-like of real numbers, not bytes"),
    (lambda: vexlo.grid(45.0), TypeError, "one-dimensional array-like, not float"),
    (lambda: vexlo.grid(["45"]), TypeError, "real numbers, not <U2"),
    (lambda: vexlo.grid([True, False]), TypeError, "real numbers, not bool"),
    (lambda: vexlo.grid([1j]), TypeError, "real numbers, not complex128"),
    (lambda: vexlo.grid([1, None]), TypeError, "latitudes[1] must be a real number, not NoneType"),
    (lambda: vexlo.year(0, polar=1), TypeError, "polar must be a str, not int"),
    (lambda: vexlo.grid([0], jobs=2.0), TypeError, "jobs must be an int or None, not float"),
    (lambda: vexlo.grid([0], jobs=True), TypeError, "not bool"),
]


@pytest.mark.parametrize("call, exception, text", CASES, ids=[c[2] for c in CASES])
def test_refusal(call, exception, text):
    with pytest.raises(exception) as raised:
        call()
    assert type(raised.value) is exception
    assert text in str(raised.value)


# Each call takes its latitudes as its contract says, in the same forms: one
# value (a real number, a numpy scalar, a 0-d array) or a 1-D array-like.
ONE_LATITUDE = {"float": 45.0, "int": 45, "numpy scalar": np.float32(45.0),
                "0-d array": np.array(45.0), "0-d float32 array": np.array(45.0, np.float32)}
MANY_LATITUDES = {"list": [45.0, -10.0], "tuple": (45.0, -10.0),
                  "array": np.array([45.0, -10.0]), "float32 array": np.float32([45.0, -10.0])}
CALLS = {
    # name: (call of latitudes, takes one, takes many)
    "year": (lambda lat: vexlo.year(lat)["ra"], True, False),
    "grid": (lambda lat: vexlo.grid(lat)["ra"][:, :2], False, True),
    "series": (lambda lat: vexlo.series(lat, ["2024-01-01", "2024-01-02"])["ra"], True, True),
    "dataset": (lambda lat: vexlo.dataset(lat, ["2024-01-01", "2024-01-02"])["ra"].values,
                True, True),
    "hourly": (lambda lat: vexlo.hourly(lat, 0.0, ["2024-01-01T12:00"])["ra"], True, True),
}


@pytest.mark.parametrize("name", CALLS)
def test_every_call_takes_latitudes_in_the_same_forms(name):
    if name == "dataset":
        pytest.importorskip("xarray")
    call, takes_one, takes_many = CALLS[name]
    for forms, taken in ((ONE_LATITUDE, takes_one), (MANY_LATITUDES, takes_many)):
        results = {}
        for form, latitudes in forms.items():
            if taken:
                results[form] = np.asarray(call(latitudes))
            else:
                with pytest.raises(TypeError):
                    call(latitudes)
        for form, result in results.items():
            assert (bits(result) == bits(next(iter(results.values())))).all(), (name, form)
    if takes_one and takes_many:  # one value gives the row of one latitude
        one = np.asarray(call(45.0))
        assert (bits(one) == bits(np.asarray(call([45.0]))[0])).all()


@pytest.mark.parametrize("name", CALLS)
def test_every_call_refuses_latitudes_alike(name):
    if name == "dataset":
        pytest.importorskip("xarray")
    call, takes_one, takes_many = CALLS[name]
    cases = [([[0.0, 1.0]], ValueError, "one-dimensional, not of shape (1, 2)"),
             (np.array([0.0, 95.0]), ValueError, "latitudes[1] = 95.0 is outside [-90, 90]"),
             ([0.0, np.nan], ValueError, "latitudes[1] = nan is not finite"),
             (["45"], TypeError, "real numbers, not <U2"),
             ([1, None], TypeError, "latitudes[1] must be a real number, not NoneType")]
    if takes_one:
        cases += [(np.array(95.0), ValueError, "latitude 95.0 is outside [-90, 90]"),
                  (np.array(np.inf), ValueError, "latitude inf is not finite"),
                  (None, TypeError, "not NoneType")]
    for latitudes, error, words in cases if takes_many else cases[-3:]:
        with pytest.raises(error) as raised:
            call(latitudes)
        assert words in str(raised.value), (name, latitudes)


def test_polar_error_is_a_value_error_that_keeps_its_facts():
    with pytest.raises(ValueError) as raised:
        vexlo.year(-66.6, "stop")
    error = raised.value
    assert isinstance(error, vexlo.PolarError)
    assert (error.latitude, error.day, error.no_sunset, error.index) == (
        float(np.float32(-66.6)), 169, False, None)
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), str(copy), copy.day) == (vexlo.PolarError, str(error), 169)


def test_numpy_integers_count_as_jobs():
    assert vexlo.grid([0, 1], jobs=np.int64(2))["ra"].shape == (2, 365)
