#!/usr/bin/env python3
"""Random weather records through vexlo-table natively and as WebAssembly.

Writes STATIONS daily and STATIONS hourly weather files of RECORDS rows
each (random stations, random but valid weather), runs every one through
the native vexlo-table and through the WebAssembly build under node
(weather_bits_check.js), and compares the outputs field by field: prints
how many values differ in each column and a few of them. Exit status 1
when any differs.

  weather_bits_check.py --native PROGRAM --wasm MODULE.js [--stations N] [--records N]
"""
import argparse
import collections
import datetime
import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def daily_file(rng, rows):
    start = datetime.date(1950, 1, 1) + datetime.timedelta(days=rng.randrange(0, 25000))
    humidity = rng.choice(["rh", "tdew", "ea"])
    head = ["date", "tmax", "tmin", *(["rhmax", "rhmin"] if humidity == "rh" else [humidity]), "rs", "u2"]
    lines = [",".join(head)]
    for i in range(rows):
        tmin = round(rng.uniform(-25, 30), 1)
        tmax = round(tmin + rng.uniform(0, 20), 1)
        if humidity == "rh":
            rhmin = round(rng.uniform(5, 95), 1)
            wet = [f"{min(100.0, rhmin + rng.uniform(0, 50)):.1f}", f"{rhmin}"]
        elif humidity == "tdew":
            wet = [f"{tmin - rng.uniform(0, 10):.2f}"]
        else:
            wet = [f"{rng.uniform(0.1, 3):.3f}"]
        day = start + datetime.timedelta(days=i)
        lines.append(",".join([day.isoformat(), f"{tmax}", f"{tmin}", *wet, f"{rng.uniform(0, 32):.2f}",
                               f"{rng.uniform(0, 9):.2f}"]))
    return "\n".join(lines) + "\n"


def hourly_file(rng, rows):
    start = datetime.datetime(1990, 1, 1) + datetime.timedelta(hours=rng.randrange(0, 200000))
    lines = ["time,t,rh,rs,u2"]
    for i in range(rows):
        hour = start + datetime.timedelta(hours=i)
        lines.append(",".join([hour.strftime("%Y-%m-%dT%H:%MZ"), f"{rng.uniform(-20, 40):.1f}",
                               f"{rng.uniform(3, 100):.1f}", f"{max(0.0, rng.uniform(-300, 1000)):.1f}",
                               f"{rng.uniform(0, 12):.1f}"]))
    return "\n".join(lines) + "\n"


def station_args(rng):
    return [f"--latitude={rng.uniform(-66, 66):.4f}", f"--longitude={rng.uniform(-180, 180):.3f}",
            f"--elevation={rng.uniform(-50, 4000):.1f}"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--wasm", required=True)
    parser.add_argument("--stations", type=int, default=50)
    parser.add_argument("--records", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=20240603)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as work:
        runs = []
        for kind in ("daily", "hourly"):
            for n in range(args.stations):
                path = os.path.join(work, f"{kind}{n}.csv")
                with open(path, "w", encoding="ascii") as file:
                    file.write((daily_file if kind == "daily" else hourly_file)(rng, args.records))
                methods = "fao56,short,tall,hargreaves,priestley-taylor" if kind == "daily" else "fao56,short,tall"
                extra = ["--input-units=rs=W/m2"] if kind == "hourly" else []
                # Every intermediate column too: the parts the ET is made of.
                columns = ("date" if kind == "daily" else "time") + \
                    f",{methods.replace('fao56', 'et0_fao56').replace('short', 'etos').replace('tall', 'etrs')}"
                columns = columns.replace("hargreaves", "et0_hargreaves").replace("priestley-taylor", "et_priestley_taylor")
                columns += ",pressure,gamma,es,ea,slope,u2,ra,n_max,rso,rs,fcd,rns,rnl,rn,g,flags"
                runs.append([path, path + ".wasm", "--weather=-", *station_args(rng), f"--et={methods}",
                             f"--columns={columns}", *extra])
        listing = os.path.join(work, "runs.jsonl")
        with open(listing, "w", encoding="utf-8") as file:
            file.writelines(json.dumps(r) + "\n" for r in runs)
        wasm = subprocess.Popen(["node", os.path.join(HERE, "weather_bits_check.js"), os.path.abspath(args.wasm),
                                 listing], stderr=subprocess.PIPE)
        native = {}
        for run in runs:
            with open(run[0], "rb") as stdin:
                done = subprocess.run([args.native, *run[2:]], stdin=stdin, capture_output=True, check=False)
            if done.returncode != 0:
                sys.exit(f"native vexlo-table {' '.join(run[2:])}: {done.stderr.decode()}")
            native[run[0]] = done.stdout
        wasm.wait()
        if wasm.returncode != 0:
            sys.exit(f"the WebAssembly build failed {wasm.returncode} runs: {wasm.stderr.read().decode()[:2000]}")
        differ = collections.Counter()
        values = collections.Counter()
        examples = []
        rows = {"daily": 0, "hourly": 0}
        for run in runs:
            kind = "daily" if os.path.basename(run[0]).startswith("daily") else "hourly"
            with open(run[1], "rb") as file:
                ours = file.read().decode().split("\n")
            theirs = native[run[0]].decode().split("\n")
            if len(ours) != len(theirs):
                sys.exit(f"{run[0]}: {len(ours)} lines under node, {len(theirs)} native")
            names = theirs[0].split(",")
            rows[kind] += len(theirs) - 2
            for line_ours, line_theirs in zip(ours[1:], theirs[1:]):
                for name, a, b in zip(names, line_ours.split(","), line_theirs.split(",")):
                    values[(kind, name)] += 1
                    if a != b:
                        differ[(kind, name)] += 1
                        if len(examples) < 10:
                            examples.append(f"{kind} {name}: native {b}, WebAssembly {a}")
        print(f"records: {rows['daily']} daily, {rows['hourly']} hourly; node {subprocess.run(['node', '--version'], capture_output=True, text=True, check=False).stdout.strip()}")
        total = sum(differ.values())
        print(f"values compared: {sum(values.values())}, differing: {total}")
        for (kind, name), count in sorted(values.items()):
            if differ[(kind, name)]:
                print(f"  {kind:6} {name:20} {differ[(kind, name)]} of {count}")
        for example in examples:
            print("  e.g. " + example)
        sys.exit(1 if total else 0)


if __name__ == "__main__":
    main()
