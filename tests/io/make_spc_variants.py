#!/usr/bin/python3
"""Writes SPC files of the kinds the reader accepts and refuses, laid out
from the format's table (new layout, little-endian), and manifest.json that
says what each one must give: its points, or a refusal message.

Usage: make_spc_variants.py <output-folder>
"""
import json
import os
import struct
import sys

HEADER = 512
SUBHEADER = 32


def header(flags, npts, first, last, fexp=0, version=0x4B, xtype=3, ytype=0, logoff=0, memo=b""):
    # ftflgs fversn fexper fexp fnpts ffirst flast fnsub fxtype fytype fztype fpost fdate
    head = struct.pack("<BBBbIddIBBBBI", flags, version, 0, fexp, npts, first, last, 1, xtype, ytype, 0, 0, 0)
    head += bytes(88 - len(head))
    head += memo[:130].ljust(130, b"\0")
    head += bytes(248 - len(head))
    head += struct.pack("<I", logoff)
    return head + bytes(HEADER - len(head))


def subheader(npts, subexp):
    return struct.pack("<BbH", 0, subexp, 0) + bytes(12) + struct.pack("<I", npts) + bytes(12)


def ints(values):
    return b"".join(struct.pack("<i", v) for v in values)


def floats(values):
    return b"".join(struct.pack("<f", v) for v in values)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def even(first, last, n):
    return [first] if n == 1 else [first + (last - first) / (n - 1) * i for i in range(n)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    manifest = {}

    def accepted(name, data, x, y, xunit=0, yunit=0, skipped=0):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        manifest[name] = {"x": x, "y": y, "xUnit": xunit, "yUnit": yunit, "skipped": skipped}

    def refused(name, data, message):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        manifest[name] = {"refused": message}

    # Y only, 32-bit integers: y = 2^exp * v / 2^32.
    v = [65536, 131072, -65536, 0, 6553600]
    accepted("yonly_int_exp16.spc", header(0, 5, 400.0, 800.0, fexp=16) + subheader(5, 16) + ints(v),
             even(400.0, 800.0, 5), [x / 65536 for x in v])
    accepted("yonly_int_exp_minus1.spc", header(0, 3, 10.0, 30.0, fexp=-1) + subheader(3, -1) + ints([2, -4, 1 << 30]),
             even(10.0, 30.0, 3), [2 / 2**33, -4 / 2**33, (1 << 30) / 2**33])
    # Y only, floats marked in the subfile, and only in the file header.
    y = [1.5, -2.25, 1e6, 3.0]
    accepted("yonly_float.spc", header(0, 4, 1000.0, 400.0, fexp=-128, xtype=1, ytype=2) + subheader(4, -128) + floats(y),
             even(1000.0, 400.0, 4), y, xunit=2, yunit=3)
    accepted("yonly_float_file_exponent_only.spc", header(0, 4, 500.0, 530.0, fexp=-128) + subheader(4, 0) + floats(y),
             even(500.0, 530.0, 4), y)
    # Custom axis labels change nothing of the data.
    accepted("yonly_axis_labels.spc", header(0x20, 4, 100.0, 400.0, fexp=-128, xtype=13, ytype=129)
             + subheader(4, -128) + floats(y), even(100.0, 400.0, 4), y, xunit=3, yunit=1)
    # One point: no spacing, x is the first value.
    accepted("yonly_one_point.spc", header(0, 1, 532.0, 532.0, fexp=-128) + subheader(1, -128) + floats([7.0]),
             [532.0], [7.0])
    # XY: an X array of floats before the subheader.
    xs = [f32(v) for v in [400.5, 401.25, 403.0, 410.75]]
    accepted("xy_float.spc", header(0x80, 4, xs[0], xs[-1], fexp=-128, xtype=22, ytype=128) + floats(xs)
             + subheader(4, -128) + floats(y), xs, y, xunit=1, yunit=2)
    accepted("xy_int_exp8.spc", header(0x80, 4, xs[0], xs[-1], fexp=8, xtype=0) + floats(xs) + subheader(4, 8)
             + ints([1 << 24, 3 << 24, -(1 << 24), 5]), xs, [1.0, 3.0, -1.0, 5 / 2**24], xunit=1)
    # A log offset past the end: the spectrum still reads.
    accepted("log_beyond_file.spc", header(0, 2, 1.0, 2.0, fexp=-128, logoff=100000) + subheader(2, -128)
             + floats([4.0, 5.0]), [1.0, 2.0], [4.0, 5.0])

    # A log block right after the data.
    log = struct.pack("<IIII", 64, 64, 64, 0) + bytes(48)
    accepted("log_after_data.spc", header(0, 2, 1.0, 2.0, fexp=-128, logoff=HEADER + SUBHEADER + 8)
             + subheader(2, -128) + floats([4.0, 5.0]) + log, [1.0, 2.0], [4.0, 5.0])
    # Points that are not finite numbers are left out and counted.
    nan, inf = float("nan"), float("inf")
    accepted("non_finite_points.spc", header(0x80, 4, xs[0], xs[-1], fexp=-128) + floats([xs[0], xs[1], nan, xs[3]])
             + subheader(4, -128) + floats([1.5, inf, 2.0, -3.0]), [xs[0], xs[3]], [1.5, -3.0], skipped=2)

    good = subheader(4, -128) + floats(y)
    refused("sixteen_bit_y.spc", header(0x01, 4, 1.0, 4.0) + subheader(4, 16) + b"\0" * 8 + bytes(8),
            "Unable to interpret type flag")
    refused("multifile.spc", header(0x04, 4, 1.0, 4.0, fexp=-128) + good + good, "Unable to interpret type flag")
    refused("xyxy.spc", header(0xC4, 4, 1.0, 4.0, fexp=-128) + floats(xs) + good, "Unable to interpret type flag")
    refused("xy_with_axis_labels.spc", header(0xA0, 4, 1.0, 4.0, fexp=-128) + floats(xs) + good,
            "Unable to interpret type flag")
    refused("big_endian.spc", header(0, 4, 1.0, 4.0, version=0x4C) + good, "Unable to interpret file type data")
    refused("old_format.spc", header(0, 4, 1.0, 4.0, version=0x4D) + good, "Old SPC format")
    refused("truncated_y.spc", header(0, 100, 1.0, 4.0, fexp=-128) + subheader(100, -128) + floats([1.0] * 99),
            "announces 100 points")
    refused("truncated_x_array.spc", header(0x80, 50, 1.0, 4.0, fexp=-128) + floats([1.0] * 40),
            "announces 50 points")
    refused("huge_point_count.spc", header(0, 0xFFFFFFFF, 1.0, 4.0, fexp=-128) + good, "announces 4294967295 points")
    refused("no_point.spc", header(0, 0, 1.0, 4.0, fexp=-128) + good, "no point")
    refused("no_finite_point.spc", header(0, 2, nan, 4.0, fexp=-128) + subheader(2, -128) + floats([1.0, 2.0]),
            "no point with finite numbers")
    # A count smaller than the data would read y from the X array, or stop short.
    refused("count_below_xy_data.spc", header(0x80, 3, xs[0], xs[-1], fexp=-128) + floats(xs) + good,
            "announces 3 points, whose data end at byte 568, but its data end at byte 576")
    refused("count_below_y_data.spc", header(0, 3, 1.0, 4.0, fexp=-128) + good, "announces 3 points")
    refused("bytes_after_the_data.spc", header(0, 4, 1.0, 4.0, fexp=-128) + good + bytes(4), "announces 4 points")
    refused("log_inside_the_data.spc", header(0, 4, 1.0, 4.0, fexp=-128, logoff=HEADER + 20) + good + log,
            "announces 4 points")
    refused("header_cut.spc", header(0, 4, 1.0, 4.0)[:300], "Not enough data to have a complete header")
    refused("header_only.spc", header(0, 4, 1.0, 4.0), "Not enough data to have a complete header")

    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)


if __name__ == "__main__":
    main()
