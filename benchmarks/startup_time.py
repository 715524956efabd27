#!/usr/bin/python3
"""Time from starting the program to the first map of its main window.

Starts a private Xvfb, watches the root window's children for MapNotify and
runs the program N times (default 10): each run's time is from just before
the fork to the first map of a top-level window; the program is then ended.
Prints each run and the median in milliseconds, with the processor time the
program had used by then (user and system, in 10-ms ticks), a figure that a
busy machine inflates less than the wall-clock time.

    benchmarks/startup_time.py build/bin/veltranova [runs]
"""

import ctypes
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


def open_display(name):
    x11 = ctypes.cdll.LoadLibrary('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    for _ in range(100):
        display = x11.XOpenDisplay(name.encode())
        if display:
            return x11, display
        time.sleep(0.05)
    raise SystemExit('cannot open display ' + name)


def first_map(x11, display, deadline, process=None):
    """Seconds on the monotonic clock at the first MapNotify of a top-level
    window that is not override-redirect (menus, tooltips); None at the
    deadline, or as soon as the process (when given) has ended."""
    event = (ctypes.c_long * 24)()
    fd = x11.XConnectionNumber(display)
    while time.monotonic() < deadline:
        while x11.XPending(display):
            x11.XNextEvent(display, event)
            raw = bytes(event)
            kind = int.from_bytes(raw[0:4], 'little')
            override_redirect = int.from_bytes(raw[48:52], 'little')
            if kind == MAP_NOTIFY and not override_redirect:
                return time.monotonic()
        if process is not None and process.poll() is not None:
            return None
        select.select([fd], [], [], 0.01)
    return None


def cpu_ms(pid):
    """User and system time of a running process, in milliseconds."""
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return ticks * 1000 // os.sysconf('SC_CLK_TCK')


def end(process):
    """Ends a program, killing it when it does not end within 10 s."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    home = tempfile.mkdtemp(prefix='startup-')
    display = ':%d' % (90 + os.getpid() % 500)
    xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        x11, connection = open_display(display)
        root = x11.XDefaultRootWindow(connection)
        x11.XSelectInput(connection, root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XFlush(connection)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb', HOME=home, XDG_CONFIG_HOME=home,
                   XDG_DATA_HOME=home)
        times = []
        cpus = []
        for run in range(runs):
            start = time.monotonic()
            app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            mapped = first_map(x11, connection, start + 30, app)
            ended = app.poll()
            cpu = cpu_ms(app.pid) if ended is None else 0
            end(app)
            if mapped is None:
                if ended is not None:
                    # One instance per user: a start beside a running one ends at once.
                    raise SystemExit('run %d: the program ended (status %d) without showing a window; is it '
                                     'already running for this user? End it and measure again.' % (run + 1, ended))
                print('run %d: no window within 30 s' % (run + 1))
                continue
            times.append((mapped - start) * 1000)
            cpus.append(cpu)
            print('run %d: %.0f ms (processor %d ms)' % (run + 1, times[-1], cpu))
            # Drain the unmaps and maps of the ended run.
            first_map(x11, connection, time.monotonic() + 0.3)
        if not times:
            raise SystemExit('no run showed a window: nothing measured')
        print('median of %d: %.0f ms (processor %d ms)' % (len(times), statistics.median(times),
                                                            statistics.median(cpus)))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == '__main__':
    main()
