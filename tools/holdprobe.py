#!/usr/bin/env python3
"""How long a program's window is held, seen from outside the program.

    holdprobe.py WINDOW_ID

Pings the top-level X window WINDOW_ID with _NET_WM_PING, one ping at a
time, the next 2 ms after the answer came back: the
window's toolkit answers on its event loop, so a ping's round trip is the
time the loop was held when it came. Lines on standard input mark steps:
"begin NAME" starts one, "end" prints "NAME LONGEST_MS PINGS" (the longest
round trip over the step, a ping still unanswered counting up to now) and
flushes it; "quit" or the end of input ends the probe.

Uses the X connection library through ctypes, so it needs nothing but
python3 and libxcb, which every X program has.
"""

import ctypes
import ctypes.util
import os
import select
import struct
import sys
import time

XCB_CLIENT_MESSAGE = 33
XCB_CW_EVENT_MASK = 2048
XCB_EVENT_MASK_STRUCTURE_NOTIFY = 1 << 17
XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY = 1 << 19
# Seconds between an answer and the next ping: often enough to see a hold
# of a few ms, seldom enough to cost the program nothing it would notice.
PING_EVERY = 0.002


class ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


def load():
    xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
    xcb.xcb_setup_roots_iterator.restype = ScreenIterator
    xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
    xcb.xcb_intern_atom.restype = Cookie
    xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
    xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32)
    xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, Cookie, ctypes.c_void_p]
    xcb.xcb_change_window_attributes.restype = Cookie
    xcb.xcb_change_window_attributes.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                                 ctypes.POINTER(ctypes.c_uint32)]
    xcb.xcb_send_event.restype = Cookie
    xcb.xcb_send_event.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                   ctypes.c_char_p]
    xcb.xcb_flush.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_file_descriptor.argtypes = [ctypes.c_void_p]
    xcb.xcb_poll_for_event.restype = ctypes.c_void_p
    xcb.xcb_poll_for_event.argtypes = [ctypes.c_void_p]
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.free.argtypes = [ctypes.c_void_p]
    return xcb, libc


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    window = int(sys.argv[1], 0)
    xcb, libc = load()
    conn = xcb.xcb_connect(None, None)
    if not conn or xcb.xcb_connection_has_error(conn):
        sys.exit("holdprobe: no X display")
    root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(conn)).data[0]

    def atom(name):
        raw = name.encode()
        reply = xcb.xcb_intern_atom_reply(conn, xcb.xcb_intern_atom(conn, 0, len(raw), raw), None)
        value = reply[2]
        libc.free(reply)
        return value

    protocols = atom("WM_PROTOCOLS")
    ping = atom("_NET_WM_PING")
    # The answer goes to the root window, to those who listen there (Qt
    # sends it to the root's structure listeners, the standard says its
    # substructure's).
    mask = ctypes.c_uint32(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
    xcb.xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, ctypes.byref(mask))
    xcb.xcb_flush(conn)
    fd = xcb.xcb_get_file_descriptor(conn)

    serial = 0
    sent = None  # when the ping in flight went out
    step = None
    longest = 0.0
    pings = 0

    def send():
        nonlocal serial, sent
        serial = (serial + 1) & 0xFFFFFFFF
        event = struct.pack("<BBHII5I", XCB_CLIENT_MESSAGE, 32, 0, window, protocols, ping, serial, window, 0, 0)
        xcb.xcb_send_event(conn, 0, window, 0, event)
        xcb.xcb_flush(conn)
        sent = time.monotonic()

    next_at = time.monotonic()

    # Takes the events the library holds; true when the ping in flight was answered.
    def answers():
        nonlocal sent, longest, pings, next_at
        answered = False
        while True:
            event = xcb.xcb_poll_for_event(conn)
            if not event:
                return answered
            raw = ctypes.string_at(event, 32)
            libc.free(event)
            kind, _, _, _, _, first, number = struct.unpack("<BBHIIII", raw[:20])
            if (kind & 0x7F) == XCB_CLIENT_MESSAGE and first == ping and number == serial and sent is not None:
                answered_at = time.monotonic()
                longest = max(longest, answered_at - sent)
                pings += 1
                sent = None
                next_at = answered_at + PING_EVERY
                answered = True

    stdin = sys.stdin.fileno()
    while True:
        now = time.monotonic()
        if sent is None and now >= next_at:
            send()
        wait = None if sent is not None else max(0.0, next_at - now)
        # An answer already taken in by the library would never wake select.
        ready, _, _ = select.select([fd, stdin], [], [], 0 if answers() else wait)
        if stdin in ready:
            line = os.read(stdin, 4096).decode()
            if not line:
                return
            for command in line.splitlines():
                if command.startswith("begin "):
                    step = command[6:]
                    longest = 0.0
                    pings = 0
                elif command == "end":
                    held = longest
                    if sent is not None:
                        held = max(held, time.monotonic() - sent)
                    print("%s %.1f %d" % (step, held * 1000, pings), flush=True)
                    step = None
                elif command == "quit":
                    return
        answers()
        if xcb.xcb_connection_has_error(conn):
            sys.exit("holdprobe: the X connection broke")

if __name__ == "__main__":
    main()
