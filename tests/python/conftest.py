"""What the tests of the Python package share: the library's own bits.

The package under test is the one on PYTHONPATH (the build tree's, or an
installed one). VEXLO_SOLAR_BITS names the helper program that prints the
solar library's years bit for bit.
"""

import os
import pathlib
import subprocess

import numpy as np
import pytest

import vexlo

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
REALS = vexlo.KEYS[1:]


def program(variable):
    path = os.environ.get(variable)
    if not path or not os.access(path, os.X_OK):
        pytest.fail(f"{variable} must name the program (it is built with the tests)")
    return path


def library_years(latitudes, polar):
    """The library's years at binary32 latitudes: (stop days, columns as uint32 bits)."""
    latitudes = np.asarray(latitudes, dtype=np.float32)
    given = "".join(f"{bits:08x}\n" for bits in latitudes.view(np.uint32))
    printed = subprocess.run(
        [program("VEXLO_SOLAR_BITS"), polar],
        input=given, capture_output=True, text=True, check=True,
    ).stdout.split("\n")[:-1]
    assert len(printed) == len(latitudes)
    rows = np.array([[int(field, 16) for field in line.split()] for line in printed],
                    dtype=np.uint32)
    assert (rows[:, 0] == latitudes.view(np.uint32)).all()
    days = rows[:, 2:].reshape(len(latitudes), vexlo.DAYS_IN_YEAR, len(vexlo.KEYS))
    columns = {key: np.ascontiguousarray(days[:, :, i]) for i, key in enumerate(vexlo.KEYS)}
    return rows[:, 1].astype(np.int64), columns


def bits(array):
    """The bits of every value, so that NaNs compare too (sign and payload)."""
    return np.ascontiguousarray(array).view(np.uint32)


# A few hundred binary32 latitudes: the poles and the polar circles, signed
# zeros, tiny values, every whole degree, and random ones.
_SPECIAL = [0.0, -0.0, 90.0, -90.0, 45.0, -45.0, 23.44, 51.5, 66.5, 66.6, -66.6, 67.0, 75.0,
            -75.0, 89.99, 1e-30, 1e-45, np.nextafter(np.float32(90), np.float32(0))]
LATITUDES = np.concatenate([
    np.array(_SPECIAL, dtype=np.float32),
    np.arange(-90, 91, dtype=np.float32),
    np.random.default_rng(17).uniform(-90, 90, 120).astype(np.float32),
])


@pytest.fixture(scope="session", params=["clip", "nan", "stop"])
def polar(request):
    return request.param


def pytest_sessionfinish(session, exitstatus):
    """With VEXLO_SKIPPED_STATUS set (ctest sets it), a run that skipped a
    test and failed none exits with that status: it is not a pass."""
    status = os.environ.get("VEXLO_SKIPPED_STATUS")
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if status and exitstatus == 0 and reporter and reporter.stats.get("skipped"):
        session.exitstatus = int(status)


def pytest_report_header():
    return f"vexlo {vexlo.__version__} from {pathlib.Path(vexlo.__file__).parent}"
