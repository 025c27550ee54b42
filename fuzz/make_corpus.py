#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets under fuzz/corpus/.

Each seed is one edge case of the programs' input: a latitude line, an option
text, a value with its field width and decimals, a vexlo-table command
line, a station file, a date or a value of --hourly. Run it again after
changing a list; it rewrites the corpus directories from scratch.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The first byte of a reader seed picks the mode: 0 stop at the first
# diagnostic, 1 the ignore mode; 0x0C and 0x0D hand the bytes over three at
# a time; 2 and 3 end in a read error.
LATITUDE_LINES = [
    b"45\n", b"45.\n", b"+45\n", b"4.5e1\n", b"4.5D+01\n", b"4.5q1\n", b"4.5+1\n",
    b"00045\n", b"  45  xyz\n", b".5\n", b"-33.75\n", b"--45\n", b"-+45\n", b"0-45\n",
    b"-\n", b"+\n", b".\n", b"E5\n", b"-0\n", b"0e4000\n", b"0e5000\n",
    b"\n45\n", b",\n", b" ,45\n", b"/\n", b"1*\n", b"2* 45\n", b"45,46\n", b"45/\n",
    b"3*45\n", b"2*45\n", b"2*/\n", b"2*'a'\n", b"2**5\n", b"1.0000000597\n",
    b"3.4028235E38\n", b"3.40282357E38\n", b"3.5E38\n", b"1E39\n", b"1.5E-45\n",
    b"1E-45\n", b"0.7E-45\n", b"1E-46\n", b"INF\n", b"-inf\n", b"NaN\n", b"-nan\n",
    b"INFINITY\n", b"INFO\n", b"NANA\n", b"45x\n", b"abc\n", b"4.5.6\n", b"45;\n",
    b"x*45\n", b"'45'\n", b"'it''s'\n", b"\"ab\ncd\"\n", b"(45,0)\n", b"*45\n",
    b"0*45\n", b"-2*45\n", b"99999999999*45\n", b"", b"45", b"45\r\n", b"4\r5\n",
    b"\t\t45\t\n", b"4\x005\n", b"\r\n\r\n-12.5\r\n",
]
LONG_LINES = [
    b" " * 4094 + b"45\n",           # the value crosses the reader's 4095-byte pieces
    b"1" * 300 + b"\n",              # a token of more than 255 characters
    b"," + b"x" * 5000 + b"\n45\n",  # the discarded rest of a long line
    b" " * 8188 + b"12345x\n",       # a bad character in the third piece, its token in two
    b" " * 4093 + b"2*(\n",          # a repeat count across a boundary, then a complex constant
]
# Long lines ended by a read error (mode 2) and let pass (mode 1).
LONG_FAILING_LINES = [b" " * 5000 + b"45", b"45 " + b"z" * 5000]
LONG_IGNORED_LINES = [b"x" * 9000 + b"\n", b" " * 4090 + b"9x9e99 \n"]

# The text up to a NUL is RUNOPTS, the rest the command line as the program
# builds it: a blank in front of each argument.
OPTION_TEXTS = [
    b"", b" -Wl,Op", b" -Wl,Op,ls", b" -Wl,ls", b" -Wl,Re", b" -Wl,e", b" -Wl,d0",
    b" -Wl,e32768", b" -Wl,t10000", b" -Wl,lq", b" -Wl,X8", b" -Wl,Rmx", b" -Wl,Z",
    b" -Wl,e00032767", b" -Wl,Re,Z", b"-Wl,Z\x00 -Wl,Op", b" -Wl,ls/Wl,Op",
    b"-Wl,ls/Wl,Op\x00", b" x-Wl,Op", b" x/Wl,Op", b" -Wl,-e10", b" -Wl,la -Wl,Op",
    b" -Wlx", b" -Wl,e10x", b" -Wl,b,b15,b7", b" -Wl,Rm:diag.txt,Op",
    b" -Wl,m6,p7,r8", b" -Wl,X7,X9", b" -Wl,g0002097151,j1", b" -Wl,g2097152",
    b" -Wl,f2147483647", b" -Wl,f2147483648", b" -Wl,C,T12,C3", b" -Wl,Fs,Ff",
    b" -Wl,BL,Bc,Lb,Oi,Ra,Ri,Ry", b" -Wl,E,M,Q,a,i,k,n,q,u,x", b" -Wl,B",
    b" -Wl,Rm:a\tb,Op", b"/Wl,Op\x00 /Wl,le", b" -Wl,",
]

# (value, width, decimals) from the field editor's edge cases.
FIXED_POINT_CASES = [
    (0.0005, 10, 3), (-0.0004, 10, 3), (-0.0005, 10, 3), (0.1, 10, 3), (2.5, 10, 3),
    (12.3456, 10, 3), (-23.45, 10, 3), (0.0625, 10, 3), (0.1875, 10, 3),
    (45.0625, 10, 3), (43.8125, 10, 3), (250475.6875, 10, 3), (250475.6875, 11, 3),
    (99999.9921875, 10, 3), (-99999.9921875, 10, 3), (999999.9375, 10, 3),
    (-100000.0, 10, 3), (-100000.0, 11, 3), (1234567.0, 11, 3), (1234567.125, 11, 3),
    (-1.0e7, 11, 3), (1.0e20, 11, 3), (1.0e-30, 10, 3), (-1.0e-30, 11, 3),
    (0.99951, 10, 3), (0.9995, 10, 3), (0.5, 4, 3), (0.5, 5, 3), (-0.5, 5, 3),
    (-0.5, 4, 3), (0.0, 4, 3), (0.0, 3, 3), (3.4028234663852886e38, 40, 0),
    (1.4e-45, 40, 39), (1.0e-39, 40, 39), (123456789.0, 20, 9), (0.5, 1, 0),
]
FIXED_POINT_BITS = [
    (0x80000000, 10, 3), (0x7F800000, 10, 3), (0xFF800000, 10, 3), (0x7FC00000, 10, 3),
    (0xFFC00000, 10, 3), (0x7F800000, 3, 0), (0xFF800000, 3, 0), (0x00000001, 40, 39),
    (0x007FFFFF, 40, 39),
]

# vexlo-table's arguments, separated by NUL bytes.
TABLE_COMMAND_LINES = [
    [], ["45"], ["-33.75", "0", "66.5"], ["--format=tsv", "45"], ["--format", "jsonl"],
    ["--no-header"], ["--units=W"], ["--units", "mm"], ["--polar=nan", "75"],
    ["--polar", "stop", "66.6"], ["--jobs=1"], ["--jobs", "1024"], ["--jobs=0"],
    ["--grid=-90:90:0.01"], ["--grid", "10:0:-2.5"], ["--grid=0:1:0.3", "45"],
    ["--grid=0:2e-30:1e-30"], ["--grid=-90:90:1e300"], ["--grid=0:1"], ["--grid=1:0:1"],
    ["--", "-h", "--help"], ["-h"], ["--help"], ["--version"], ["--help=x"],
    ["--bogus"], ["-x"], ["-.5", "-0"], ["45x"], ["1e-50"], ["0e5000"], ["90.000001"],
    ["1.0000000597"], ["--format"], ["--format=xml"], ["--no-header=1"], ["-"], [""],
    ["10", "--grid=0:1:0.5", "-10", "--format=jsonl", "--units=W"],
    ["--grid=-9:.00e+090:1"],
    ["--hourly", "--year=2024", "--longitude=-16.25", "16.22"],
    ["--hourly", "--dates", "2024-10-01:2024-10-02", "--period=15", "--utc-offset=+05:45",
     "--longitude", "86.5", "27.7"],
    ["--hourly", "--year=2024", "--stations=-", "--utc-offset=Z"],
    ["--hourly", "--year=2024", "--stations=s.csv", "--longitude=0", "--period", "1440"],
    ["--hourly", "--year=2024"], ["--hourly", "--longitude=1"], ["--hourly=1"],
    ["--period=30", "45"], ["--utc-offset=-14:00", "--hourly", "--year=1", "--longitude=180"],
    ["--hourly", "--year=9999", "--longitude=-180", "--utc-offset=+14:01"],
    ["--hourly", "--year=2024", "--longitude=180.00001"], ["--period=7"], ["--period=0060"],
    ["--hourly", "--year=2024", "--longitude=2E-45"],
    ["--year=2024", "--dates=2024-01-01:2024-01-02"], ["--year=0"], ["--year=10000"],
    ["--dates=2024-02-30:2024-03-01"], ["--dates=2024-03-01:2024-02-29"],
    ["--declination=fao56", "--year", "2023", "0"], ["--declination=x"],
    ["--stations=s.csv", "--lat-column=where", "--columns=station_id,date,ra"],
    ["--stations="], ["--lat-column=lat"], ["--stations=s.csv", "45"],
    ["--columns=latitude,longitude,time,doy,ra,omega,omega1,omega2", "--hourly", "--year=2024",
     "--longitude=5"],
    # The station file's reading options, renames given twice adding up.
    ["--stations=s.csv", "--rename=h=height,column 1=index", "--decimal=,", "--rename=b=bee",
     "--delimiter=tab", "--encoding=latin-1"],
    # A weather file's table: one station, then a station file, with every
    # option of its own.
    ["--weather=w.csv", "--latitude=50.8", "--elevation=100", "--wind-height=10",
     "--input-units=uz=km/h,tmax=degF,rs=W/m2", "--missing=-999,NO RECORD", "--et=short,fao56",
     "--rso=full", "--krs=0.19", "--ko=2", "--estimate", "--time-label=end",
     "--utc-offset=+01:00", "--longitude=4.35"],
    ["--weather=-", "--stations=s.csv", "--station-column=code", "--rename=MN=tmin",
     "--decimal=,", "--columns=code,date,ra,et0_fao56,flags", "--format=jsonl"],
]

# Station files. The first byte of a CSV seed picks the packets of a second
# read (bits 0-2), the long runs (bit 3: NUL, n, c for (n + 1) x 1024 bytes
# c) and a bound for a line reader besides (bits 4-7).
CSV_FILES = [
    (0x00, b"id,lat\n1,45\n"), (0x01, b"id,lat\r\n1,45\r\n"),
    (0x02, b"\xef\xbb\xbfid,lat\r\n1,45"), (0x03, b'name,lat\n"Uccle, BE",50.8\n'),
    (0x04, b'name\n"say ""hi"""\n'), (0x05, b'a,b\n"two\nlines",1\n'),
    (0x06, b'a,b\r\n"two\r\nlines",1\r\n'), (0x07, b'a,b\n"",\n,,\n'),
    (0x00, b'a\n\n5\r\n\r\nx"y\n'), (0x01, b"a, b \n c ,d\n"), (0x02, b'a\n"open\n'),
    (0x03, b'a,b\n"x"y,1\n'), (0x04, b'a\n"x\r"\n'), (0x05, b"\r\r\n\r"),
    (0x06, b'"\xef\xbb\xbf",x\n'), (0x07, b'"a""",b\n"""\n'),
    (0x34, b"a\nbcdefgh\r\nij\n"), (0x15, b"\n\n\n"), (0xf3, b"0123456789abcde\n0123456789abcdef"),
    (0x21, b"\xef\xbb\xbf\n"), (0x12, b"\r\n"),
    # Lines and records at the 64 KiB bounds.
    (0x08, b"a\n\x00\x3fx\n1\n"), (0x09, b"a\n\x00\x3fxy\n"), (0x0e, b"a\n\x00\x3fx"),
    (0x0f, b"a\n\x00\x40x\nnever read\n"), (0x0b, b'a\n"\x00\x1fx\n\x00\x1fx\n"\n'),
    (0x0c, b'a\n"\x00\x1fx\n\x00\x1fxx\n"\n'), (0x0d, b"\xef\xbb\xbf\x00\x3fx\n"),
    # A line's CR LF is no part of its length; a byte-order mark is.
    (0x08, b"a\n\x00\x3fx\r\n1\n"), (0x09, b"\xef\xbb\xbf\x00\x3ex" + b"x" * 1021 + b"\n"),
    (0x0a, b"\xef\xbb\xbf\x00\x3ex" + b"x" * 1022 + b"\n"),
    # A record of several lines at its bound, a byte over, over by its line
    # break, its CR LF two bytes, a comma past the bound, an open quote at
    # the bound at the end of the input, a closing quote at the bound.
    (0x08, b'a\n"\x00\x3ex' + b"x" * 1020 + b'\nx"\n5\n'),
    (0x09, b'a\n"\x00\x3ex' + b"x" * 1021 + b'\nx"\n5\n'),
    (0x0a, b'a\n"\x00\x3ex' + b"x" * 1023 + b'\n"\n'),
    (0x0b, b'a\n"\x00\x3ex' + b"x" * 1019 + b'\r\nx"\r\n'),
    (0x0c, b'a\n"\x00\x3ex' + b"x" * 1020 + b'\r\nx"\r\n'),
    (0x0d, b'a\n"\n"\x00\x3f,\n5\n'), (0x0e, b'a\n"\n"\x00\x3e,' + b"," * 1021 + b"\n5\n"),
    (0x0f, b'a\n"\x00\x3ex' + b"x" * 1023), (0x08, b'a\n"\x00\x3ex' + b"x" * 1022),
    (0x09, b'a\n"\x00\x3ex' + b"x" * 1021 + b'\n"x\n'),
    (0x0a, b'a\n"\x00\x3ex' + b"x" * 1020 + b'\n"x\n'),
    (0x0b, b'a\n"\x00\x3ex' + b"x" * 1020 + b'\n""\x00\x02y\n'),
    # Bounds of a line reader of its own, and each line's tighter one.
    (0x55, b"ab\r\ncdefg\nh\r\n\r\n12345678901234567\n"), (0xf0, b"\r\n" * 9 + b"x" * 16),
]
# The first byte of a station seed: the format (bits 0-1), --hourly (bit 2),
# and --lat-column (bit 3), whose name stands before a NUL.
STATION_FILES = [
    (0x00, b"id,lat\n1,45\n2,-33.75\n"), (0x01, b"id,Latitude\nx\ty,1\n"),
    (0x02, b'name,LAT\n"Uccle, BE",50.8\n"caf\xc3\xa9",1\n'), (0x02, b"n,lat\n\xff,1\n"),
    (0x04, b"name,lat,lon\nDakar,14.7,-17.45\n"), (0x05, b"name,lat,Longitude\nx,1,181\n"),
    (0x04, b"lat,lon,LON\n1,2,3\n"), (0x00, b"lat,latitude\n1,2\n"), (0x00, b"id\n1\n"),
    (0x08, b"where\x00a,where\n x ,  -3 \n"), (0x08, b"lat\x00lat,lat\n1,2\n"),
    (0x08, b"missing\x00lat\n1\n"), (0x00, b"id,lat\n1,45,x\n"), (0x00, b"id,lat\n1,45x\n"),
    (0x00, b"id,lat\n1,90.000001\n1,2E-45\n"), (0x06, b"lat,lon\n1,\n"), (0x00, b""),
    (0x00, b"\n\n"), (0x01, b'id,lat\n"a\nb",1\n'), (0x03, b'id,lat\n"a,""b""",1\n'),
    # Unnamed columns: kept in their places, going by "column N".
    (0x00, b",id,lat\n1,2,45\n"), (0x01, b"id,,lat\nx,,1\n"), (0x08, b"column 1\x00,id\n45,x\n"),
    (0x08, b"column 2\x00id,\nx,45\n"), (0x02, b"lat,\n1,\xff\n"), (0x00, b",lat\n,1\n,x\n"),
    (0x04, b",lat,,lon\n,1,,2\n"),
    # Two columns going by one name.
    (0x00, b"id,lat,id\n1,2,3\n"), (0x00, b"column 2,,lat\n"), (0x00, b",column 1,lat\n"),
    (0x08, b"lat\x00,lat,\n"), (0x00, b"lat,LAT\n1,2\n"), (0x04, b"lat,lon,Lon\n"),
    # A station column with the name of a computed one.
    (0x00, b"lat,ra\n1,2\n"), (0x04, b"lat,time\n1,x\n"), (0x04, b"lat,doy,lon\n1,2,3\n"),
]

# The first byte picks the reader: 0 a date, 1 --year, 2 --dates, 3 the
# writer (two bytes for the year, two for the day).
CALENDAR_TEXTS = [
    (0, b"2024-02-29"), (0, b"2023-02-29"), (0, b"1900-02-29"), (0, b"2000-02-29"),
    (0, b"0001-01-01"), (0, b"9999-12-31"), (0, b"0000-01-01"), (0, b"2024-13-01"),
    (0, b"2024-00-10"), (0, b"2024-04-31"), (0, b"2024-1-01"), (0, b"+024-01-01"),
    (0, b"2024-01-01x"), (0, b"2024/01/01"), (0, b""), (1, b"2024"), (1, b"1"), (1, b"0"),
    (1, b"0001"), (1, b"9999"), (1, b"10000"), (1, b"+2024"), (1, b" 2024"), (1, b""),
    (2, b"2023-12-30:2024-01-02"), (2, b"2024-01-02:2024-01-02"),
    (2, b"2024-01-03:2024-01-02"), (2, b"2024-01-01"), (2, b":"), (2, b"2024-01-01::"),
    (2, b"2024-02-30:2024-03-01"), (2, b"2024-03-01:2024-02-30"),
    (3, b"\x07\xe8\x00\x3b"), (3, b"\x07\xe7\x01\x6d"), (3, b"\x27\x0e\x01\x6d"),
    (3, b"\x00\x00\x00\x00"),
]

# The first byte picks the reader: 0 --period, 1 --utc-offset, 2 --longitude,
# 3 the writers (two bytes each for the minute, the offset, the year and
# the day).
PERIOD_TEXTS = [
    (0, b"60"), (0, b"30"), (0, b"1"), (0, b"1440"), (0, b"7"), (0, b"0"), (0, b"2880"),
    (0, b"0060"), (0, b"+60"), (0, b"-60"), (0, b" 60"), (0, b"60 "), (0, b"99999999999"),
    (0, b""), (1, b"Z"), (1, b"+00:00"), (1, b"-00:00"), (1, b"+05:45"), (1, b"-14:00"),
    (1, b"+14:00"), (1, b"+14:01"), (1, b"-09:60"), (1, b"+5:45"), (1, b"05:45"), (1, b"z"),
    (1, b"+05:45 "), (1, b""), (2, b"-16.25"), (2, b"180"), (2, b"-180"), (2, b"180.00001"),
    (2, b"1.0000000597"), (2, b"-0"), (2, b"2E-45"), (2, b"1e-45"), (2, b"45x"), (2, b"inf"),
    (2, b"1.17549435E-38"), (2, b"7.038531e-26"), (2, b"-7.03853069e-26"),
    (3, b"\x03\x48\x00\x3c\x07\xe8\x01\x13"),
    (3, b"\x05\x9f\x00\x00\x27\x0e\x01\x6d"), (3, b"\x00\x00\x06\x90\x00\x00\x00\x00"),
]


def reset(name):
    path = os.path.join(HERE, "corpus", name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write_all(path, seeds):
    for number, seed in enumerate(seeds):
        with open(os.path.join(path, "seed-%03d" % number), "wb") as f:
            f.write(seed)


def main():
    reader = [b"\x00" + line for line in LATITUDE_LINES]
    reader += [b"\x01" + line for line in LATITUDE_LINES[::3]]
    reader += [b"\x0d" + line for line in LATITUDE_LINES[1::7]]
    reader += [b"\x02" + line for line in (b"45", b"\n", b"45\n")]
    reader += [b"\x00" + line for line in LONG_LINES]
    reader += [b"\x02" + line for line in LONG_FAILING_LINES]
    reader += [b"\x01" + line for line in LONG_IGNORED_LINES]
    write_all(reset("fuzz_latitude_reader"), reader)

    write_all(reset("fuzz_options"), OPTION_TEXTS)

    fixed = [struct.pack("<f", value) + bytes([width - 1, decimals])
             for value, width, decimals in FIXED_POINT_CASES]
    fixed += [struct.pack("<I", bits) + bytes([width - 1, decimals])
              for bits, width, decimals in FIXED_POINT_BITS]
    write_all(reset("fuzz_fixed_point"), fixed)

    write_all(reset("fuzz_table_options"),
              [b"\x00".join(arg.encode() for arg in line) for line in TABLE_COMMAND_LINES])

    for name, seeds in (("fuzz_csv_reader", CSV_FILES), ("fuzz_stations", STATION_FILES),
                        ("fuzz_calendar_text", CALENDAR_TEXTS),
                        ("fuzz_period_text", PERIOD_TEXTS)):
        write_all(reset(name), [bytes([mode]) + text for mode, text in seeds])


if __name__ == "__main__":
    main()
