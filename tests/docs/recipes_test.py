#!/usr/bin/env python3
"""Runs the reading recipes of docs/reading-the-report.md on real reports.

Each recipe is taken from the document (the fenced block after a
"<!-- recipe: NAME -->" line), run on reports that the built program writes,
and its values are compared with the report's own fields, cut out by column.
The Python recipes run in this interpreter; pandas, numpy and R recipes are
skipped when their tools are missing, unless --require-pandas is given. With
--skipped-status, a run that skipped a check exits with that status, so that
ctest reports it as skipped rather than passed.
"""

import argparse
import csv
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

from run_status import exit_status

# Field positions (start, end) from column 1, end inclusive, as the report
# layout fixes them.
FIRST_COLUMNS = [("DOY", 1, 5), ("RA", 6, 15), ("LATITUDE", 18, 27), ("DR", 28, 37),
                 ("DELTA", 38, 47), ("A", 48, 57), ("OMEGA", 58, 67), ("H", 68, 77),
                 ("SUMH", 78, 87), ("B", 88, 97)]
SECOND_COLUMNS = [("DOY", 1, 5), ("H", 6, 16), ("SUMH", 17, 27), ("P", 28, 38)]
FIRST_NAMES = [name for name, _, _ in FIRST_COLUMNS]
SECOND_NAMES = [name for name, _, _ in SECOND_COLUMNS]

# Reports that the recipes must read: (name, latitude typed, run-time options,
# first-table rows, second-table rows).
REPORTS = [
    ("north", "45", [], 365, 365),
    ("south", "-20", [], 365, 365),
    ("line feeds alone", "45", ["-Wl,b"], 365, 365),
    ("polar days as NaN", "70", ["-Wl,Re"], 365, 365),
    ("latitude NaN", "nan", ["-Wl,Re"], 365, 365),
    ("latitude infinite", "inf", ["-Wl,Re"], 365, 365),
    ("latitude in asterisks", "1080000", ["-Wl,Re"], 365, 365),
    ("asterisks beside NaN", "1e7", ["-Wl,Re"], 365, 365),
    ("stopped on day 169", "66.6", [], 168, 0),
    ("header only", "75", [], 0, 0),
]

STARS = object()  # a field of asterisks


class Options:
    vexlo = None
    doc = None
    require_pandas = False


def field_value(text):
    text = text.strip()
    if text and set(text) == {"*"}:
        return STARS
    return float(text)


def reference_tables(path):
    """The report's fields, cut by column and checked against the layout."""
    with open(path, "rb") as report:
        data = report.read()
    terminator = b"\r\n" if b"\r\n" in data else b"\n"
    assert data.endswith(terminator), "the last record is not terminated"
    records = data[:-len(terminator)].decode("ascii").split(terminator.decode())
    first = records[2:367]
    second = records[367:732]
    assert all(len(r) == 97 for r in first), "a first-table record is not 97 characters"
    assert all(len(r) == 38 for r in second), "a second-table record is not 38 characters"

    def cut(record, columns):
        return [field_value(record[start - 1:end]) for _, start, end in columns]

    return records, [cut(r, FIRST_COLUMNS) for r in first], [cut(r, SECOND_COLUMNS) for r in second]


def recipes(doc):
    """NAME -> code of every marked fenced block of the document."""
    found = {}
    pattern = re.compile(r"<!-- recipe: (\S+) -->\n```\w*\n(.*?)\n```", re.S)
    for match in pattern.finditer(doc):
        found[match.group(1)] = match.group(2) + "\n"
    return found


def write_report(directory, latitude, options):
    subprocess.run([Options.vexlo, *options], input=latitude + "\n", text=True, cwd=directory,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    return os.path.join(directory, "VEXLO.OUT")


def have_module(name):
    try:
        __import__(name)
        return True
    except ImportError:
        return False


class RecipesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(Options.doc, encoding="utf-8") as doc:
            cls.text = doc.read()
        cls.recipes = recipes(cls.text)
        cls.work = tempfile.mkdtemp(prefix="vexlo-recipes.")
        cls.reports = []
        for index, (name, latitude, options, first_rows, second_rows) in enumerate(REPORTS):
            directory = os.path.join(cls.work, str(index))
            os.mkdir(directory)
            path = write_report(directory, latitude, options)
            records, first, second = reference_tables(path)
            cls.reports.append((name, directory, records, first, second, first_rows, second_rows))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    # ----- comparison

    def assertSameValue(self, got, expected, stars, where):
        """`stars` is what the recipe gives for a field of asterisks."""
        if expected is STARS:
            if stars is math.nan:
                self.assertTrue(isinstance(got, float) and math.isnan(got), where)
            else:
                self.assertIs(got, stars, where)
        elif math.isnan(expected):
            self.assertTrue(got is not None and math.isnan(got), f"{where}: {got!r} is not NaN")
        else:
            self.assertEqual(got, expected, where)

    def assertSameTable(self, got, expected, stars, where):
        self.assertEqual(len(got), len(expected), f"{where}: number of rows")
        for day, (got_row, expected_row) in enumerate(zip(got, expected), start=1):
            self.assertEqual(len(got_row), len(expected_row), f"{where}, row {day}")
            for column, (g, e) in enumerate(zip(got_row, expected_row)):
                self.assertSameValue(g, e, stars, f"{where}, row {day}, column {column + 1}")

    def each_report(self):
        return [(name, directory, first, second)
                for name, directory, _, first, second, _, _ in self.reports]

    def run_python_recipe(self, name, directory):
        namespace = {}
        here = os.getcwd()
        os.chdir(directory)
        try:
            with io.StringIO() as printed:
                saved, sys.stdout = sys.stdout, printed
                try:
                    exec(compile(self.recipes[name], f"<recipe {name}>", "exec"), namespace)
                finally:
                    sys.stdout = saved
        finally:
            os.chdir(here)
        return namespace

    # ----- the document itself

    def test_every_recipe_is_marked(self):
        self.assertEqual(sorted(self.recipes), ["awk", "numpy", "pandas", "python", "r"])

    def test_reports_have_the_rows_they_should(self):
        for name, _, _, first, second, first_rows, second_rows in self.reports:
            self.assertEqual((len(first), len(second)), (first_rows, second_rows), name)

    def test_header_is_quoted_exactly(self):
        header = self.reports[0][2][0]
        self.assertIn(f'"{header}"', self.text)

    # ----- the recipes

    def test_plain_python(self):
        for name, directory, first, second in self.each_report():
            with self.subTest(report=name):
                namespace = self.run_python_recipe("python", directory)
                for table, names, expected in (("first", FIRST_NAMES, first),
                                               ("second", SECOND_NAMES, second)):
                    got = [[row[n] for n in names] for row in namespace[table]]
                    self.assertTrue(all(isinstance(row["DOY"], int) for row in namespace[table]))
                    self.assertSameTable(got, expected, None, f"{name}, {table} table")

    def test_pandas(self):
        if not have_module("pandas"):
            if Options.require_pandas:
                self.fail("pandas is required but cannot be imported")
            self.skipTest("pandas is not installed")
        for name, directory, first, second in self.each_report():
            with self.subTest(report=name):
                namespace = self.run_python_recipe("pandas", directory)
                for table, names, expected in (("first", FIRST_NAMES, first),
                                               ("second", SECOND_NAMES, second)):
                    frame = namespace[table]
                    self.assertEqual(frame.index.name, "DOY")
                    self.assertEqual(list(frame.columns), names[1:])
                    got = [[int(day), *map(float, values)] for day, values in
                           zip(frame.index, frame.itertuples(index=False))]
                    self.assertSameTable(got, expected, math.nan, f"{name}, {table} table")

    def test_numpy(self):
        if not have_module("numpy"):
            if Options.require_pandas:
                self.fail("numpy is required but cannot be imported")
            self.skipTest("numpy is not installed")
        for name, directory, first, second in self.each_report():
            with self.subTest(report=name), warnings.catch_warnings():
                warnings.simplefilter("ignore")  # "Empty input file" for a missing table
                namespace = self.run_python_recipe("numpy", directory)
                for table, expected in (("first", first), ("second", second)):
                    got = [[float(v) for v in row] for row in namespace[table]]
                    self.assertSameTable(got, expected, math.nan, f"{name}, {table} table")

    def test_awk(self):
        awks = [a for a in ("awk", "mawk", "gawk", "busybox") if shutil.which(a)]
        self.assertTrue(awks, "no awk found")
        script = os.path.join(self.work, "vexlo2csv.awk")
        with open(script, "w", encoding="ascii") as f:
            f.write(self.recipes["awk"])
        for awk in awks:
            command = [awk, "-f", script, "VEXLO.OUT"]
            if awk == "busybox":
                command.insert(1, "awk")
            for name, directory, first, second in self.each_report():
                with self.subTest(awk=awk, report=name):
                    subprocess.run(command, cwd=directory, check=True, timeout=60)
                    for table, names, expected in (("first", FIRST_NAMES, first),
                                                   ("second", SECOND_NAMES, second)):
                        with open(os.path.join(directory, f"{table}.csv"), newline="") as f:
                            rows = list(csv.reader(f))
                        self.assertEqual(rows[0], names)
                        got = [[None if v == "" else float(v) for v in row] for row in rows[1:]]
                        self.assertSameTable(got, expected, None, f"{awk}, {name}, {table} table")

    def test_r(self):
        rscript = shutil.which("Rscript")
        if not rscript:
            self.skipTest("R is not installed")
        probe = ('write.csv(first, "first.csv", row.names = FALSE)\n'
                 'write.csv(second, "second.csv", row.names = FALSE)\n')
        for name, directory, first, second in self.each_report():
            with self.subTest(report=name):
                with open(os.path.join(directory, "recipe.R"), "w", encoding="ascii") as f:
                    f.write(self.recipes["r"] + probe)
                subprocess.run([rscript, "recipe.R"], cwd=directory, check=True, timeout=120,
                               stdout=subprocess.DEVNULL)
                for table, names, expected in (("first", FIRST_NAMES, first),
                                               ("second", SECOND_NAMES, second)):
                    with open(os.path.join(directory, f"{table}.csv"), newline="") as f:
                        rows = list(csv.reader(f))
                    self.assertEqual(rows[0], names)
                    got = [[math.nan if v == "NA" else float(v) for v in row] for row in rows[1:]]
                    self.assertSameTable(got, expected, math.nan, f"{name}, {table} table")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vexlo", required=True, help="the built program")
    parser.add_argument("--doc", required=True, help="docs/reading-the-report.md")
    parser.add_argument("--require-pandas", action="store_true",
                        help="fail instead of skipping when pandas or numpy is missing")
    parser.add_argument("--skipped-status", type=int,
                        help="exit with this status when a check was skipped (ctest's SKIP_RETURN_CODE)")
    args, rest = parser.parse_known_args()
    Options.vexlo = os.path.abspath(args.vexlo)
    Options.doc = args.doc
    Options.require_pandas = args.require_pandas
    result = unittest.main(argv=[sys.argv[0], *rest], verbosity=2, exit=False).result
    sys.exit(exit_status(result, args.skipped_status))


if __name__ == "__main__":
    main()
