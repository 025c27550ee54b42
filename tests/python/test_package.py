"""The package as installed: its version, its stub, its documented example."""

import ast
import doctest
import inspect
import pathlib
import re

import vexlo
from conftest import REPOSITORY


def test_version_is_the_project_version():
    project = (REPOSITORY / "CMakeLists.txt").read_text()
    assert vexlo.__version__ == re.search(r"project\(vexlo\s+VERSION ([0-9.]+)", project)[1]


def test_the_examples_in_the_docstrings_hold():
    failures, tried = doctest.testmod(vexlo)
    assert tried > 0 and failures == 0


def test_the_stub_and_the_typed_marker_lie_beside_the_package():
    package = pathlib.Path(vexlo.__file__).parent
    assert (package / "py.typed").is_file()
    stub = ast.parse((package / "__init__.pyi").read_text())
    functions = {node.name: node for node in stub.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name for node in stub.body if isinstance(node, ast.ClassDef)}
    variables = {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    assert set(vexlo.__all__) <= set(functions) | classes | variables
    for name, node in functions.items():
        runtime = inspect.signature(getattr(vexlo, name))
        keyword_only = [p.name for p in runtime.parameters.values() if p.kind == p.KEYWORD_ONLY]
        assert [a.arg for a in node.args.args + node.args.kwonlyargs] == list(runtime.parameters)
        assert [a.arg for a in node.args.kwonlyargs] == keyword_only, name
        defaults = [ast.literal_eval(d) for d in node.args.defaults + node.args.kw_defaults]
        assert defaults == [p.default for p in runtime.parameters.values()
                            if p.default is not inspect.Parameter.empty], name


def test_the_stubs_columns_are_the_librarys_quantities():
    # A quantity the library adds must be typed in the stub too.
    package = pathlib.Path(vexlo.__file__).parent
    stub = ast.parse((package / "__init__.pyi").read_text())
    columns = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Columns")
    fields = tuple(node.target.id for node in columns.body if isinstance(node, ast.AnnAssign))
    assert fields == vexlo.KEYS
    assert set(vexlo.QUANTITIES) == set(vexlo._xarray._ATTRIBUTES)


def test_every_public_function_documents_units_and_an_example():
    for function in (vexlo.year, vexlo.grid, vexlo.series, vexlo.dataset):
        assert "MJ m-2 day-1" in function.__doc__ and "Example:" in function.__doc__
