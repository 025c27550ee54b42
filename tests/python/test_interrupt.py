"""A long grid stops soon after Ctrl-C: the calling thread looks for signals
while the threads compute, stops them and lets KeyboardInterrupt through."""

import os
import signal
import subprocess
import sys
import time

# Several seconds of work on two threads; only its first rows are ever
# touched, so the arrays cost address space, not memory.
LONG_GRID = """
import sys
import numpy as np
import vexlo
latitudes = np.linspace(-60, 60, 300_000, dtype=np.float32)
print("computing", flush=True)
try:
    vexlo.grid(latitudes, jobs=2)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    raise
print("finished", flush=True)
"""


def test_ctrl_c_ends_a_long_grid_within_a_second_and_a_half():
    child = subprocess.Popen([sys.executable, "-c", LONG_GRID], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=os.environ.copy())
    try:
        assert child.stdout.readline() == "computing\n"
        time.sleep(0.3)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=30)
        ended = time.monotonic() - sent
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert out == "interrupted\n", err
    assert "KeyboardInterrupt" in err
    assert child.returncode != 0
    assert ended < 1.5, f"the grid went on for {ended:.2f} s after Ctrl-C"


def test_a_grid_that_is_not_interrupted_is_whole():
    import numpy as np
    import vexlo

    latitudes = np.linspace(-60, 60, 5000, dtype=np.float32)
    whole = vexlo.grid(latitudes, jobs=3)
    for row in (0, 2500, 4999):
        assert (whole["ra"][row] == vexlo.year(latitudes[row])["ra"]).all()
