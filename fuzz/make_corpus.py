#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets under fuzz/corpus/.

Each seed is one edge case of the programs' input: a latitude line, an option
text, a value with its field width and decimals, or a vexlo-table command
line. Run it again after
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


if __name__ == "__main__":
    main()
