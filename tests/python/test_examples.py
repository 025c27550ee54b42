"""The example runs headless, as a user would start it, and writes its PNG."""

import os
import pathlib
import struct
import subprocess
import sys

import pytest

import vexlo
from conftest import REPOSITORY


def test_plot_year_writes_a_png(tmp_path):
    pytest.importorskip("matplotlib", reason="the example draws with matplotlib (python3-matplotlib)")
    # The package under test, wherever the tests were told to find it.
    packages = str(pathlib.Path(vexlo.__file__).resolve().parents[1])
    environment = dict(os.environ, MPLBACKEND="Agg", MPLCONFIGDIR=str(tmp_path / "mpl"),
                       PYTHONPATH=packages)
    environment.pop("DISPLAY", None)
    run = subprocess.run(
        [sys.executable, str(REPOSITORY / "examples" / "plot_year.py"), "year.png"],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=120,
    )
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")
    png = (tmp_path / "year.png").read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    assert struct.unpack(">II", png[16:24]) == (800, 700)
    assert len(png) > 10_000
