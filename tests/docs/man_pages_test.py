#!/usr/bin/env python3
"""Checks the manual pages: the .TH line carries a date and the project's
version, and groff renders each page without a single warning (-ww)."""

import argparse
import shlex
import shutil
import subprocess
import sys
import unittest

from run_status import exit_status


class Options:
    version = None
    pages = []


class ManPagesTest(unittest.TestCase):
    def test_title_line_has_date_and_version(self):
        for page in Options.pages:
            with self.subTest(page=page):
                with open(page, encoding="utf-8") as f:
                    title = next((line for line in f if line.startswith(".TH ")), None)
                self.assertIsNotNone(title, "no .TH line")
                words = shlex.split(title)[1:]
                self.assertGreaterEqual(len(words), 4, title)
                name, section, date, source = words[:4]
                self.assertTrue(page.endswith(f"/{name.lower()}.{section}"), title)
                self.assertRegex(date, r"^\d{4}-\d{2}-\d{2}$")
                self.assertEqual(source, f"vexlo {Options.version}")

    def test_renders_without_warnings(self):
        groff = shutil.which("groff")
        if not groff:
            self.skipTest("groff is not installed")
        for page in Options.pages:
            with self.subTest(page=page):
                result = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", page],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("pages", nargs="+", help="manual page sources")
    parser.add_argument("--skipped-status", type=int,
                        help="exit with this status when a check was skipped (ctest's SKIP_RETURN_CODE)")
    args, rest = parser.parse_known_args()
    Options.version = args.version
    Options.pages = args.pages
    result = unittest.main(argv=[sys.argv[0], *rest], verbosity=2, exit=False).result
    sys.exit(exit_status(result, args.skipped_status))


if __name__ == "__main__":
    main()
