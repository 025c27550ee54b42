#!/usr/bin/env python3
"""The page of web/ in headless Chromium, against the native vexlo-table.

Serves the built page with python3 -m http.server on 127.0.0.1, drives
Chromium through chromedriver and Selenium as a user would (typing into the
form, reading the table, the plot, the downloaded CSV and the URL) and
compares every table with the bytes vexlo-table writes for the same options.

  page_test.py --page-dir DIR --vexlo-table PROGRAM [unittest arguments]
"""
import argparse
import gzip
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
import zlib
from urllib.parse import urlsplit

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None


def native(args, stdin=b""):
    """vexlo-table's exit status, standard output and standard error."""
    run = subprocess.run([ARGS.vexlo_table, *args], input=stdin, capture_output=True, check=False)
    return run.returncode, run.stdout, run.stderr.decode()


def native_table(args, stdin=b""):
    status, out, err = native(args, stdin)
    assert status == 0, f"vexlo-table {args}: {err}"
    return out


class Page(unittest.TestCase):
    """A server and a browser for the tests of a class."""

    @classmethod
    def setUpClass(cls):
        # Port 0: the server takes a free port and says which.
        cls.server = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
            cwd=ARGS.page_dir, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = cls.server.stdout.readline()
        match = re.search(r"port (\d+)", line)
        if not match:
            cls.server.kill()
            raise RuntimeError(f"http.server said {line!r}")
        cls.base = f"http://127.0.0.1:{match.group(1)}/"
        options = webdriver.ChromeOptions()
        options.binary_location = ARGS.chromium
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1200,1000", "--no-first-run", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service(executable_path=ARGS.chromedriver), options=options)
        cls.driver.set_script_timeout(120)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        cls.server.wait()
        cls.server.stdout.close()

    def load(self, fragment=""):
        self.driver.get("about:blank")
        self.driver.get(self.base + "index.html" + fragment)
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return document.documentElement.dataset.ready === 'true'"))

    def field(self, name):
        return self.driver.find_element(By.ID, name)

    def type_into(self, name, text):
        element = self.field(name)
        element.clear()
        if text:
            element.send_keys(text)

    def table_text(self):
        """The table's rows as CSV lines, as the page shows them once all
        are in."""
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script(
            "return document.getElementById('table').dataset.complete === 'true';"))
        rows = self.driver.execute_script(
            "return Array.from(document.getElementById('table').rows,"
            " r => Array.from(r.cells, c => c.textContent).join(','));")
        return "".join(row + "\n" for row in rows).encode()

    def downloaded(self):
        """The bytes behind the Download CSV link, and its file name."""
        link = self.field("download-csv")
        data = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(document.getElementById('download-csv').href)"
            " .then(r => r.arrayBuffer())"
            " .then(b => done(Array.from(new Uint8Array(b))), e => done(String(e)));")
        self.assertIsInstance(data, list, data)
        return bytes(data), link.get_attribute("download")

    def plot_points(self, series):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#plot polyline.' + arguments[0]),"
            " p => p.points.numberOfItems).reduce((a, b) => a + b, 0);", series)

    def severe_logs(self):
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def assert_shows(self, args, stdin=b""):
        """The table and the downloaded CSV are vexlo-table's bytes for args
        (and stdin as its standard input)."""
        expected = native_table(args, stdin)
        self.assertEqual(self.field("error").text, "")
        self.assertEqual(self.table_text(), expected)
        data, name = self.downloaded()
        self.assertEqual(name, "vexlo.csv")
        self.assertEqual(data, expected)


def fill(page, form):
    """Enters a form's values: text fields typed, choices selected, boxes ticked."""
    for name, value in form.items():
        element = page.field(name)
        if element.tag_name == "select":
            Select(element).select_by_value(value)
        elif element.get_attribute("type") == "checkbox":
            if element.is_selected() != value:
                element.click()
        else:
            page.type_into(name, value)


# The form's values and vexlo-table's arguments for the same table.
FORM_CASES = [
    ("latitude 45", {}, ["45"]),
    ("a leap year", {"year": "2024"}, ["--year=2024", "45"]),
    ("a span of dates over a new year", {"latitude": "-33.75", "dates": "2023-12-20:2024-01-10"},
     ["--dates=2023-12-20:2024-01-10", "-33.75"]),
    ("periods of half an hour ahead of UTC",
     {"dates": "2024-03-30:2024-04-01", "hourly": True, "longitude": "10.5", "period": "30",
      "utc-offset": "+02:00"},
     ["--dates=2024-03-30:2024-04-01", "--hourly", "--longitude=10.5", "--period=30",
      "--utc-offset=+02:00", "45"]),
    ("FAO-56 declination, watts, NaN on polar days",
     {"latitude": "80", "declination": "fao56", "units": "W", "polar": "nan"},
     ["--declination=fao56", "--units=W", "--polar=nan", "80"]),
    ("evaporation in a southern year", {"latitude": "-12.5", "year": "2023", "units": "mm"},
     ["--year=2023", "--units=mm", "-12.5"]),
]


class Form(Page):
    def test_the_table_and_the_csv_are_vexlo_tables_bytes(self):
        for name, form, args in FORM_CASES:
            with self.subTest(name):
                self.load()
                fill(self, form)
                self.assert_shows(args)

    def test_a_bad_latitude_shows_its_message_and_keeps_the_last_good_table(self):
        for text in ["45x", "91", "abc", "", "4 5", "-90.5"]:
            with self.subTest(text):
                self.load()
                self.type_into("latitude", "30")
                good = native_table(["30"])
                self.assertEqual(self.table_text(), good)
                self.type_into("latitude", text)
                status, _, message = native([text])
                self.assertEqual(status, 2)
                # Typed a key at a time: the last good table is that of the
                # longest beginning of the text that is a latitude.
                for end in range(1, len(text)):
                    if native([text[:end]])[0] == 0:
                        good = native_table([text[:end]])
                self.assertEqual(self.field("error").text, message.rstrip("\n"))
                self.assertEqual(self.table_text(), good)
                self.assertEqual(self.downloaded()[0], good)
                self.assertEqual(self.field("latitude").get_attribute("aria-invalid"), "true")

    def test_a_polar_day_under_stop_shows_its_message(self):
        self.load()
        fill(self, {"latitude": "70", "polar": "stop"})
        status, _, message = native(["--polar=stop", "70"])
        self.assertEqual(status, 1)
        self.assertEqual(self.field("error").text, message.rstrip("\n"))
        self.assertEqual(self.table_text(), native_table(["70"]))

    def test_the_plot_has_a_point_a_day(self):
        for form, days in [({}, 365), ({"year": "2024"}, 366), ({"year": "2023"}, 365),
                           ({"dates": "2024-02-01:2024-03-31"}, 60)]:
            with self.subTest(form):
                self.load()
                fill(self, form)
                self.assertEqual(self.plot_points("ra"), days)
                self.assertEqual(self.plot_points("n"), days)
        # The value under the pointer: day 172 at latitude 45 in the 365-day year.
        self.load()
        plot = self.field("plot")
        plot.send_keys("\ue011")  # Home
        for _ in range(171):
            plot.send_keys("\ue014")  # arrow right
        row = native_table(["45"]).decode().split("\n")[172].split(",")
        self.assertEqual(self.field("plot-value").text, f"day 172: Ra {row[2]} MJ m⁻² day⁻¹, N {row[7]} h")

    def test_the_url_reproduces_the_view(self):
        self.load()
        form = {"latitude": "-33.5", "year": "2024", "declination": "fao56", "units": "mm",
                "polar": "nan"}
        fill(self, form)
        args = ["--year=2024", "--declination=fao56", "--units=mm", "--polar=nan", "-33.5"]
        url = self.driver.current_url
        link = self.field("permalink").get_attribute("href")
        self.assertEqual(link, url)
        self.load(urlsplit(url)._replace(scheme="", netloc="", path="").geturl())
        for name, value in form.items():
            self.assertEqual(self.field(name).get_attribute("value"), value)
        self.assert_shows(args)
        self.assertEqual(self.plot_points("ra"), 366)
        # Another view in the same page: what it does not name is at its default.
        self.driver.execute_script("location.hash = 'latitude=10&units=W';")
        WebDriverWait(self.driver, 10).until(lambda d: self.field("year").get_attribute("value") == "")
        self.assertEqual(self.field("declination").get_attribute("value"), "cooper")
        self.assert_shows(["--units=W", "10"])

    def test_keyboard_alone_reaches_every_field(self):
        self.load()
        self.field("latitude").click()
        # Tab pressed on the page, not typed into a field (a file field
        # would take it for a file's name).
        seen = self.tab_through(20)
        for name in ["latitude", "year", "dates", "declination", "units", "polar", "hourly",
                     "weather", "download-csv", "plot"]:
            self.assertIn(name, seen)
        # With a weather file, its station's fields and the way back.
        self.field("weather").send_keys(os.path.abspath(HOURLY))
        WebDriverWait(self.driver, 30).until(lambda d: self.field("weather-name").text != "none")
        self.field("latitude").click()
        seen = self.tab_through(30)
        for name in ["latitude", "longitude", "utc-offset", "weather", "weather-close", "elevation",
                     "et", "rename", "input-units", "wind-height", "estimate", "download-csv",
                     "plot"]:
            self.assertIn(name, seen)

    def tab_through(self, count):
        seen = []
        for _ in range(count):
            seen.append(self.driver.switch_to.active_element.get_attribute("id"))
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
        return seen


class Browser(Page):
    def test_loads_with_no_console_error_and_no_other_host(self):
        self.driver.get_log("browser")
        self.load()
        self.type_into("latitude", "45x")
        self.type_into("latitude", "45")
        self.assert_shows(["45"])
        self.assertEqual(self.severe_logs(), [])
        names = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".concat(performance.getEntriesByType('navigation').map(e => e.name));")
        self.assertTrue(names)
        for name in names:
            self.assertIn(urlsplit(name).scheme, ("http", "blob"), name)
            self.assertEqual(urlsplit(name).hostname, "127.0.0.1", name)

    def test_fits_360_pixels_without_sideways_scrolling(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 780, "deviceScaleFactor": 1, "mobile": True})
        try:
            for form in [{}, {"year": "2024", "hourly": True, "longitude": "10"}]:
                with self.subTest(form):
                    self.load()
                    fill(self, form)
                    width = self.driver.execute_script(
                        "return [window.innerWidth, document.documentElement.scrollWidth];")
                    self.assertEqual(width[0], 360)
                    self.assertLessEqual(width[1], 360)
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_a_screenshot_is_not_blank(self):
        self.load()
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "page.png")
            self.assertTrue(self.driver.save_screenshot(path))
            self.assertGreater(len(png_colours(path)), 16)

    def test_a_first_visit_transfers_at_most_300_kb(self):
        self.load()
        paths = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).pathname);")
        paths = ["/index.html", *paths]
        sizes = {}
        for path in paths:
            with open(os.path.join(ARGS.page_dir, path.lstrip("/")), "rb") as file:
                sizes[path] = len(gzip.compress(file.read(), 9))
        self.assertIn("/vexlo-wasm.wasm", sizes)
        total = sum(sizes.values())
        print(f"first visit, gzip -9: {json.dumps(sizes)}, {total} bytes in all", file=sys.stderr)
        self.assertLessEqual(total, 300_000)

    def test_how_long_a_change_takes_to_draw(self):
        """Reported, not asserted: the time from a change to the table and
        plot in place, and to the frame painted with them."""
        for size in [(1200, 1000), (360, 780)]:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": size[0], "height": size[1], "deviceScaleFactor": 1,
                                         "mobile": size[0] < 400})
            self.load()
            computed, drawn = [], []
            for latitude in ["10", "20.5", "-40", "65.25", "0", "45"] * 3:
                self.type_into("latitude", latitude)
                WebDriverWait(self.driver, 10).until(
                    lambda d: d.execute_script("return vexlo.lastDrawMs !== null;"))
                times = self.driver.execute_script("return [vexlo.lastComputeMs, vexlo.lastDrawMs];")
                computed.append(times[0])
                drawn.append(times[1])
            computed.sort()
            drawn.sort()
            print(f"{size[0]} px wide, a change computed: median {computed[len(computed) // 2]:.1f} ms, "
                  f"most {computed[-1]:.1f} ms; drawn: median {drawn[len(drawn) // 2]:.1f} ms, "
                  f"most {drawn[-1]:.1f} ms", file=sys.stderr)
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


HERE = os.path.dirname(os.path.abspath(__file__))
SITKA = os.path.join(HERE, "..", "data", "weather", "sitka_airport_2018.csv")
HOURLY = os.path.join(HERE, "hourly_weather.csv")
SITKA_UNITS = {"rename": "AWND=uz", "wind-height": "10", "input-units": "tmax=degF,tmin=degF,uz=mph"}

# A weather file, the form's values after it is given, and vexlo-table's
# arguments for the same table of its standard input.
WEATHER_CASES = [
    ("Sitka, Hargreaves", SITKA,
     {"latitude": "57.05", "longitude": "-135.36", "elevation": "5", **SITKA_UNITS, "et": "hargreaves"},
     ["--latitude=57.05", "--longitude=-135.36", "--elevation=5", "--et=hargreaves", "--rename=AWND=uz",
      "--input-units=tmax=degF,tmin=degF,uz=mph", "--wind-height=10"]),
    ("Sitka, FAO-56 with estimates", SITKA,
     {"latitude": "57.05", "longitude": "-135.36", "elevation": "5", **SITKA_UNITS, "et": "fao56",
      "estimate": True},
     ["--latitude=57.05", "--longitude=-135.36", "--elevation=5", "--et=fao56", "--rename=AWND=uz",
      "--input-units=tmax=degF,tmin=degF,uz=mph", "--wind-height=10", "--estimate"]),
    ("Sitka, FAO-56 with estimates alone", SITKA,
     {"latitude": "57.05", "longitude": "-135.36", "elevation": "5", "et": "fao56", "estimate": True},
     ["--latitude=57.05", "--longitude=-135.36", "--elevation=5", "--et=fao56", "--estimate"]),
    ("hours in W/m2, UTC times", HOURLY,
     {"latitude": "47.5", "longitude": "8.5", "elevation": "420", "et": "fao56,short,tall",
      "input-units": "rs=W/m2,t=degC,rh=percent,u2=m/s"},
     ["--latitude=47.5", "--longitude=8.5", "--elevation=420", "--et=fao56,short,tall",
      "--input-units=rs=W/m2,t=degC,rh=percent,u2=m/s"]),
]


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


class Weather(Page):
    def give_file(self, path):
        self.field("weather").send_keys(os.path.abspath(path))
        name = os.path.basename(path)
        WebDriverWait(self.driver, 30).until(
            lambda d: self.field("weather-name").text.startswith(name + ","))

    def et_points(self):
        return self.driver.execute_script(
            "const n = {}; document.querySelectorAll('#plot polyline.et').forEach(p =>"
            " { n[p.dataset.column] = (n[p.dataset.column] || 0) + p.points.numberOfItems; }); return n;")

    def assert_weather_shows(self, path, args):
        stdin = read_bytes(path)
        full = ["--weather=-", *args]
        self.assert_shows(full, stdin)
        _, out, err = native(full, stdin)
        self.assertEqual(self.field("weather-note").text, err.rstrip("\n"))
        # A point a row for each ET column, but at its empty fields.
        lines = out.decode().splitlines()
        names = lines[0].split(",")
        expected = {}
        for j, name in enumerate(names):
            if re.match(r"^(et0_|et_|etos$|etrs$)", name):
                expected[name] = sum(1 for line in lines[1:] if line.split(",")[j] != "")
        self.assertTrue(expected)
        self.assertEqual(self.et_points(), expected)

    def test_a_weather_files_table_and_csv_are_vexlo_tables_bytes(self):
        for name, path, form, args in WEATHER_CASES:
            with self.subTest(name):
                self.load()
                self.give_file(path)
                fill(self, form)
                self.assert_weather_shows(path, args)

    def test_a_file_dropped_on_the_page_gives_the_same_table(self):
        _, path, form, args = WEATHER_CASES[-1]
        self.load()
        self.driver.execute_script(
            "const transfer = new DataTransfer();"
            "transfer.items.add(new File([arguments[0]], arguments[1], {type: 'text/csv'}));"
            "document.getElementById('weather-drop').dispatchEvent("
            " new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));",
            read_bytes(path).decode(), os.path.basename(path))
        WebDriverWait(self.driver, 30).until(
            lambda d: self.field("weather-name").text.startswith(os.path.basename(path) + ","))
        fill(self, form)
        self.assert_weather_shows(path, args)
        # Back to the year: the year's table, the weather fields out of use.
        self.field("weather-close").send_keys(" ")
        self.assert_shows(["47.5"])
        self.assertEqual(self.field("weather-name").text, "none")
        self.assertFalse(self.field("elevation").is_enabled())
        self.assertEqual(self.plot_points("ra"), 365)

    def test_a_bad_weather_option_shows_vexlo_tables_message(self):
        self.load()
        self.give_file(HOURLY)
        fill(self, {"latitude": "47.5", "longitude": "8.5", "elevation": "420",
                    "input-units": "rs=W/m2"})
        good = native_table(["--weather=-", "--latitude=47.5", "--longitude=8.5", "--elevation=420",
                             "--input-units=rs=W/m2"], read_bytes(HOURLY))
        self.assertEqual(self.table_text(), good)
        for et in ["hargreaves", "penman"]:
            with self.subTest(et):
                self.type_into("et", et)
                status, _, message = native(["--weather=-", "--latitude=47.5", "--longitude=8.5",
                                             "--elevation=420", "--input-units=rs=W/m2", f"--et={et}"],
                                            read_bytes(HOURLY))
                self.assertEqual(status, 2)
                self.assertEqual(self.field("error").text, message.rstrip("\n"))
                self.assertEqual(self.downloaded()[0], good)

    def test_vexlo_csv_reads_a_weather_file_given_as_text(self):
        self.load()
        for _, path, _, args in WEATHER_CASES:
            options = {"weather": "-"}
            for arg in args:
                name, _, value = arg[2:].partition("=")
                options[name] = value if value else True
            got = self.driver.execute_script("return vexlo.csv(arguments[0], arguments[1]);", options,
                                             read_bytes(path).decode())
            self.assertEqual(got, native_table(["--weather=-", *args], read_bytes(path)).decode(), path)


def png_colours(path):
    """The distinct colours of a PNG's pixels (PIL if present, else zlib)."""
    try:
        from PIL import Image  # pylint: disable=import-outside-toplevel
        with Image.open(path) as image:
            return set(image.convert("RGB").getdata())
    except ImportError:
        pass
    with open(path, "rb") as file:
        data = file.read()
    at, chunks, header = 8, [], None
    while at < len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        if kind == b"IHDR":
            header = data[at + 8:at + 8 + size]
        elif kind == b"IDAT":
            chunks.append(data[at + 8:at + 8 + size])
        at += 12 + size
    width = int.from_bytes(header[0:4], "big")
    channels = {2: 3, 6: 4}[header[9]]
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    previous = bytearray(stride)
    colours = set()
    for row in range(len(raw) // (stride + 1)):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        colours.update(bytes(line[i:i + 3]) for i in range(0, stride, channels))
        previous = line
    return colours


def random_options(rng):
    """An options object for vexlo.csv and vexlo-table's arguments for it."""
    options = {}
    if rng.random() < 0.5:
        options["declination"] = rng.choice(["cooper", "fao56"])
    if rng.random() < 0.5:
        options["units"] = rng.choice(["MJ", "W", "mm"])
    if rng.random() < 0.5:
        options["polar"] = rng.choice(["clip", "nan", "stop"])
    hourly = rng.random() < 0.2
    when = rng.random()
    if hourly or when < 0.3:
        year = rng.choice([rng.randint(1, 9999), 2024, 2023, 1900, 2000])
        start = rng.randint(1, 360)
        span = rng.randint(0, 2 if hourly else 40)
        first = f"{year:04d}-{1 + start // 31 % 12:02d}-{1 + start % 28:02d}"
        last_year = year + (1 if rng.random() < 0.1 and year < 9999 else 0)
        last = f"{last_year:04d}-12-{min(31, 1 + start % 28 + span):02d}" if last_year > year else \
            f"{year:04d}-{1 + start // 31 % 12:02d}-{min(28, 1 + start % 28 + span):02d}"
        options["dates"] = f"{first}:{last}"
    elif when < 0.6:
        options["year"] = rng.choice([rng.randint(1, 9999), 2024, 2100])
    if hourly:
        options["hourly"] = True
        options["longitude"] = f"{rng.uniform(-180, 180):.{rng.randint(0, 4)}f}"
        options["period"] = rng.choice([60, 30, 15, 20, 120])
        if rng.random() < 0.6:
            minutes = rng.choice([0, 30, 45]) if rng.random() < 0.5 else 0
            hours = rng.randint(-13, 13)
            options["utc-offset"] = f"{'-' if hours < 0 else '+'}{abs(hours):02d}:{minutes:02d}"
    if rng.random() < 0.15:
        options["format"] = rng.choice(["csv", "tsv", "jsonl"])
    latitudes = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        kind = rng.random()
        if kind < 0.08:
            latitudes.append(rng.choice(["90", "-90", "0", "66.5", "-66.56", "89.99", "45"]))
        else:
            latitudes.append(f"{rng.uniform(-90, 90):.{rng.randint(0, 7)}f}")
    options["latitudes"] = latitudes
    args = [f"--{k}" if v is True else f"--{k}={v}" for k, v in options.items() if k != "latitudes"]
    return options, [*args, *latitudes]


class Batch(Page):
    def test_vexlo_csv_gives_vexlo_tables_bytes_for_2000_option_sets(self):
        self.load()
        rng = random.Random(20240601)
        cases = [random_options(rng) for _ in range(2000)]
        differ = []
        for first in range(0, len(cases), 100):
            chunk = cases[first:first + 100]
            results = self.driver.execute_script(
                "return arguments[0].map(o => { const r = vexlo.run(o);"
                " return [r.status, r.stdout, r.stderr]; });", [options for options, _ in chunk])
            for (options, args), (status, out, err) in zip(chunk, results):
                expected = native(args)
                if (status, out, err) != (expected[0], expected[1].decode(), expected[2]):
                    differ.append(args)
        # vexlo.csv itself gives the same text, and throws the message on a
        # failure.
        for options, args in cases[:50]:
            expected = native(args)
            got = self.driver.execute_script(
                "try { return [true, vexlo.csv(arguments[0])]; } catch (e) { return [false, e.message]; }",
                options)
            if expected[0] == 0:
                self.assertEqual(got, [True, expected[1].decode()], args)
            else:
                self.assertEqual(got, [False, expected[2].rstrip("\n")], args)
        self.assertEqual(differ[:10], [], f"{len(differ)} of {len(cases)} option sets differ")


def main():
    global ARGS  # pylint: disable=global-statement
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--vexlo-table", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
