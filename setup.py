"""The extension vexlo._core, built by the project's CMake build.

The solar library needs a table that a program of the build writes first,
so the extension is not compiled by setuptools: build_ext configures the
source tree with VEXLO_PYTHON=ON for the running interpreter, builds the
target vexlo_python, and copies the module where setuptools puts the
extension. Everything else is in pyproject.toml.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    """The one version of the project: project(vexlo VERSION ...)."""
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"\bproject\(\s*vexlo\s[^)]*\bVERSION\s+([0-9]+(?:\.[0-9]+)*)", text)
    if not match:
        sys.exit("CMakeLists.txt: no project(vexlo VERSION ...)")
    return match.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        self.spawn(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                    "-DVEXLO_PYTHON=ON", "-DBUILD_TESTING=OFF", "-DVEXLO_BENCH=OFF",
                    f"-DPython3_EXECUTABLE={sys.executable}"])
        self.spawn(["cmake", "--build", str(build), "--target", "vexlo_python", "--parallel", jobs])
        # The compiled module, not its stub beside it.
        built = sorted((build / "python" / "vexlo").glob("_core.*.so"))
        if len(built) != 1:
            sys.exit(f"the CMake build made {len(built)} modules vexlo._core, not one")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    ext_modules=[Extension("vexlo._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Beside the CMake build trees, not in build/, the README's one.
    options={"build": {"build_base": "build-pip"}},
)
