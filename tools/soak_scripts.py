#!/usr/bin/python3
"""Soak of the script link: several scripts capture at once, each at its own
exposure and gain, while stray bytes disturb the board's link.

Starts the simulated board (tools/simboard.py) and the program headless
(Qt's offscreen platform, or a private Xvfb) against it, then runs one
process per script through the scripts' own link module (internallink).
Each script loops: it sets its exposure and gain and asks for a capture, and
checks the answer against the board's own signal at every script's
conditions. Meanwhile the board sends stray bytes ("fault stray N") at
intervals. At the end it prints, per script, the captures taken at its own
conditions, at another script's, at conditions of no script, the requests
lost (the program closed the link, with the reason from its log) and the
time-outs; then what the board saw: the CPIs and the exposure and gain in
force at each.

    /usr/bin/python3 tools/soak_scripts.py PROGRAM [--duration S]
        [--script MS:GAIN[:FORM] ...] [--stray-every S] [--stray-bytes N]
        [--capture-delay-ms MS] [--separate-writes [N,...]] [--timeout S]
        [--live-view-every S] [--display offscreen|xvfb] [--nogui] [--keep]
        [--fail-on-lost]

PROGRAM is the built program (build/bin/veltranova). --script MS:GAIN adds a
script (default three: 120:2, 250:3, 380:4); GAIN is the linear gain, sent
as scripts send it. By default a script sends its exposure, gain and capture
request in one write, so no other script's setting can come between them
(a script's exposure is the program's exposure for whoever asks next);
--separate-writes sends them one by one, as internallink's methods do (for
every script, or for the scripts numbered N,... from 1). FORM says the same
per script: one, separate, gain (the script sends only its gain: its
captures are at the panel's exposure, another script's or the handshake's)
or exposure (only its exposure). --live-view-every S switches the program's
live view on and off every S seconds while the scripts capture; the window
then runs as vn_soak_host, found beside PROGRAM.

Exit status: 0 when every capture was taken at its own script's conditions
and every script got at least one; 1 when one was not (another script's, or
no script's), when a script got none, or, with --fail-on-lost, when a request
was lost or timed out; 2 when the board or the program could not be started
or the program ended during the soak.
"""

import argparse
import collections
import math
import multiprocessing
import os
import queue
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, os.pardir, 'resources', 'runtime', 'utils', 'python', 'internal'))
import internallink  # noqa: E402
import simboard  # noqa: E402

PYTHON = '/usr/bin/python3'
SIMBOARD = os.path.join(HERE, 'simboard.py')
CONNECT_TIMEOUT_S = 120.0  # the handshake of a sanitized build on a busy machine
EXAMPLES_PER_SCRIPT = 5  # wrong captures described per script
LOST_PAUSE_S = 0.5  # before a script links again after its request was lost
SOAK_HOST = 'vn_soak_host'  # beside the program: the window with its live view switched from stdin
LOG_TIME = re.compile(r'\[ *[0-9.]+\] ')  # the time in a line of the program's log


# ---------------------------------------------------------------- judging

# How a script sends its settings and its request: all in one write, each
# in a write of its own, or only its gain or only its exposure (the other is
# the panel's, whatever another script or the handshake left there).
FORMS = ('one', 'separate', 'gain', 'exposure')


class Conditions(collections.namedtuple('Conditions', 'exposure gain form', defaults=('one',))):
    def __str__(self):
        if self.form == 'gain':
            return 'gain %g only' % self.gain
        if self.form == 'exposure':
            return '%g ms only' % self.exposure
        return '%g ms, gain %g%s' % (self.exposure, self.gain, ', separate writes' if self.form == 'separate' else '')

    def sets_exposure(self):
        return self.form != 'gain'

    def sets_gain(self):
        return self.form != 'exposure'


def parse_conditions(text):
    parts = text.split(':')
    if len(parts) > 3 or (len(parts) == 3 and parts[2] not in FORMS):
        raise argparse.ArgumentTypeError('MS:GAIN[:FORM], FORM one of %s' % ', '.join(FORMS))
    gain = parts[1] if len(parts) > 1 and parts[1] else 2.0
    return Conditions(float(parts[0]), float(gain), parts[2] if len(parts) == 3 else 'one')


class CaptureJudge:
    """Tells at whose conditions a capture was taken, from its samples alone.

    The simulated board's capture is a known function of its exposure and
    gain; the judge asks the board's own code for the capture at each
    script's exposure combined with each script's gain, and looks a received
    capture up among them. The program sends the gain as SGDB in thousandths,
    so a gain may reach the board a thousandth off: each is tried.
    """

    PANEL = -1  # the owner of an exposure or gain no script set: the handshake's

    def __init__(self, scripts, board_options=()):
        _args, cfg = simboard.parse_arguments(list(board_options))
        self.dark = cfg['dark_level']
        self.board = simboard.Board(cfg, bytearray(simboard.MEMORY_SIZE), None, None, None, False)
        self.scripts = list(scripts)
        # A script that sends only its gain or only its exposure is taken at
        # the panel's other value: another script's, or the handshake's (the
        # board's own, its gain held to the sensor's lowest, 2).
        exposures = [(i, c.exposure) for i, c in enumerate(self.scripts) if c.sets_exposure()]
        gains = [(i, c.gain) for i, c in enumerate(self.scripts) if c.sets_gain()]
        exposures.append((self.PANEL, float(cfg['exposure'])))
        gains += [(self.PANEL, float(cfg['gain'])), (self.PANEL, 2.0)]
        self.known = {}
        for e, exposure in exposures:
            for g, gain_value in gains:
                for step in (-1, 0, 1):
                    gain = (round(gain_value * 1000) + step) / 1000.0
                    # Scripts may share a gain: a capture may fit several pairs.
                    self.known.setdefault(self.samples_at(exposure, gain), set()).add((e, g))

    def samples_at(self, exposure, gain):
        self.board.exposure, self.board.gain = exposure, gain
        return tuple(self.board.compute_samples()[0])

    def judge(self, script, y):
        """('own' | 'other' | 'mixed' | 'unknown', text): 'other' names the
        script whose conditions it was taken at, 'mixed' the scripts whose
        exposure and gain it carries, 'unknown' the product exposure x gain
        fitted to the board's signal."""
        key = tuple(int(round(v)) for v in y)
        found = self.known.get(key)
        if found is None:
            return 'unknown', self.describe_unknown(y)
        own = self.scripts[script]
        if own.sets_exposure() and own.sets_gain() and (script, script) in found:
            return 'own', ''
        if not own.sets_exposure() and any(g == script for _e, g in found):
            return 'own', ''
        if not own.sets_gain() and any(e == script for e, _g in found):
            return 'own', ''
        others = sorted(e for e, g in found if e == g and e != self.PANEL)
        if others:
            return 'other', 'script %d (%s)' % (others[0] + 1, self.scripts[others[0]])
        e, g = min(found)

        def owner(index, value):
            return 'the panel (%g)' % value if index == self.PANEL else 'script %d (%g)' % (index + 1, value)
        return 'mixed', 'exposure of %s, gain of %s' % (
            owner(e, self.scripts[e].exposure if e != self.PANEL else self.board.cfg['exposure']),
            owner(g, self.scripts[g].gain if g != self.PANEL else 2.0))

    def describe_unknown(self, y):
        n = len(y)
        expected = len(self.samples_at(self.scripts[0].exposure, self.scripts[0].gain))
        if n != expected:
            return '%d samples instead of %d' % (n, expected)
        # Least squares over the samples that carry signal and did not clip.
        top = 65535 - 1
        num = den = 0.0
        for i, v in enumerate(y):
            s = simboard.signal_at(i / (n - 1) if n > 1 else 0.0)
            if s > 50 and v < top:
                num += s * (v - self.dark)
                den += s * s
        if den == 0:
            return 'no sample to fit'
        return 'exposure x gain %.1f ms (the board formula fitted)' % (100.0 * num / den)


# ---------------------------------------------------------------- processes

def end_process(process, wait_s=10.0):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(wait_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class SimulatedBoard:
    """tools/simboard.py in a folder of the soak, with its control socket and
    command log."""

    def __init__(self, folder, options):
        self.link = os.path.join(folder, 'board.tty')
        self.control_path = os.path.join(folder, 'board.ctl')
        self.log = os.path.join(folder, 'board.log')
        self.process = subprocess.Popen(
            [PYTHON, SIMBOARD, '--link', self.link, '--control', self.control_path, '--log', self.log,
             '--exit-on-stdin-eof'] + list(options),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if not self.process.stdout.readline():  # the slave path: the link exists now
            raise RuntimeError('the simulated board did not start')
        self.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.control.settimeout(10.0)
        self.control.connect(self.control_path)
        self.replies = self.control.makefile('r', encoding='utf-8', newline='\n')

    def request(self, line):
        self.control.sendall((line + '\n').encode('utf-8'))
        reply = self.replies.readline().rstrip('\n')
        if not reply.startswith('OK'):
            raise RuntimeError('board control "%s": %s' % (line, reply or 'no reply'))
        return reply

    def commands(self):
        try:
            with open(self.log, encoding='latin-1') as log:
                return [line.rstrip('\n') for line in log]
        except FileNotFoundError:
            return []

    def stop(self):
        self.control.close()
        end_process(self.process)


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Program:
    """The program under test, headless, in folders of its own; its output
    goes to a file."""

    def __init__(self, binary, folder, board_link, display, nogui, switched_live=False):
        self.port = free_port()
        home = os.path.join(folder, 'home')
        os.makedirs(home, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ('VELTRANOVA_PORT', 'DISPLAY', 'QT_LOGGING_RULES', 'WAYLAND_DISPLAY')}
        env.update(VELTRANOVA_PORT=board_link, VELTRANOVA_INTERCOM_PORT=str(self.port),
                   VELTRANOVA_LOCK_DIR=home, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home,
                   XDG_RUNTIME_DIR=home, QT_MESSAGE_PATTERN='%{type}: [%{time process}] %{message}')
        self.xvfb = None
        if display == 'xvfb':
            self.xvfb, env['DISPLAY'] = self.start_xvfb()
            env['QT_QPA_PLATFORM'] = 'xcb'
        else:
            env['QT_QPA_PLATFORM'] = 'offscreen'
        self.log = os.path.join(folder, 'program.log')
        with open(self.log, 'wb') as out:
            # The log's times count from here: a script's worst wait can be found in it.
            self.started = time.monotonic()
            if switched_live:
                # The window whose live view lines on its standard input switch.
                self.process = subprocess.Popen([os.path.join(os.path.dirname(binary), SOAK_HOST)], env=env,
                                                stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
            else:
                self.process = subprocess.Popen([binary] + (['--nogui'] if nogui else []), env=env,
                                                stdout=out, stderr=subprocess.STDOUT)

    @staticmethod
    def start_xvfb():
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = xvfb.stdout.readline().strip()
        if not number:
            end_process(xvfb)
            raise RuntimeError('Xvfb gave no display')
        return xvfb, ':' + number.decode()

    def running(self):
        return self.process.poll() is None

    def lines(self):
        with open(self.log, encoding='utf-8', errors='replace') as log:
            return log.read().splitlines()

    def stop(self):
        end_process(self.process)
        if self.xvfb:
            end_process(self.xvfb)


def wait_until(condition, timeout_s, step_s=0.1):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step_s)
    return False


def wait_for_captures(program, board):
    """Until the handshake has ended and a script's capture comes back."""
    if not wait_until(lambda: not program.running() or 'GADV' in board.commands(), CONNECT_TIMEOUT_S):
        return False
    deadline = time.monotonic() + CONNECT_TIMEOUT_S
    while program.running() and time.monotonic() < deadline:
        try:
            # A request refused before the connection is complete closes the link.
            with internallink.Link(port=program.port, timeout=10.0) as link:
                link.capture()
                return True
        except (internallink.LinkError, OSError):
            time.sleep(0.5)
    return False


# ---------------------------------------------------------------- scripts

class SoakLink(internallink.Link):
    """internallink's Link whose next capture request carries settings sent
    in the same write."""

    settings = b''

    def send(self, opcode, payload=b'', destinations=(internallink.APPLICATION,)):
        frame = internallink.encode_frame(internallink.Packet(self.party_id, destinations, opcode, payload))
        data, self.settings = self.settings + frame, b''
        self.sock.sendall(data)

    def frame(self, opcode, payload):
        return internallink.encode_frame(
            internallink.Packet(self.party_id, (internallink.APPLICATION,), opcode, payload))

    def capture_at(self, conditions):
        # The link takes the gain as scripts send it: 1000 log10(gain) for
        # the default sensor.
        gain = 1000.0 * math.log10(conditions.gain)
        frames = []
        if conditions.sets_exposure():
            frames.append(self.frame(internallink.OP_SET_INTEGRATION_TIME,
                                     internallink.encode_float(conditions.exposure)))
        if conditions.sets_gain():
            frames.append(self.frame(internallink.OP_SET_GAIN, internallink.encode_float(gain)))
        if conditions.form == 'separate':
            for frame in frames:
                self.sock.sendall(frame)
        else:
            self.settings = b''.join(frames)
        return self.capture()


def run_script(index, judge, port, stop_at, timeout_s, clock_zero, results):
    """One script's loop until stop_at (time.monotonic); puts its tally on
    results, with (seconds since clock_zero when asked, latency) per capture."""
    conditions = judge.scripts[index]
    tally = collections.Counter()
    examples, latencies = [], []
    link = None
    try:
        while time.monotonic() < stop_at:
            if link is None:
                link = SoakLink(port=port, timeout=timeout_s)
            asked = time.monotonic()
            try:
                _x, y = link.capture_at(conditions)
            except (internallink.LinkError, OSError) as error:
                if isinstance(error, internallink.LinkError) and 'closed' not in str(error):
                    tally['timeouts'] += 1
                    continue
                # The program ended the request and closed the link: a new
                # link, once the program had a moment (a board lost and
                # found again refuses requests until it is back).
                tally['lost'] += 1
                link.sock.close()
                link = None
                time.sleep(LOST_PAUSE_S)
                continue
            latencies.append((asked - clock_zero, time.monotonic() - asked))
            verdict, detail = judge.judge(index, y)
            tally[verdict] += 1
            if verdict != 'own' and len(examples) < EXAMPLES_PER_SCRIPT:
                examples.append('%s: %s' % (verdict, detail))
    except Exception as error:  # the program gone, a connection refused
        tally['failed'] += 1
        examples.append('script stopped: %s' % error)
    finally:
        if link is not None:
            link.close()
        results.put((index, dict(tally), examples, latencies))


class LiveViewSwitch(threading.Thread):
    """Switches the window's live view on and off every interval."""

    def __init__(self, program, every_s):
        super().__init__(daemon=True)
        self.program, self.every_s = program, every_s
        self.stopping = threading.Event()
        self.switched = 0
        self.error = None

    def run(self):
        on = True
        while not self.stopping.wait(self.every_s):
            try:
                self.program.process.stdin.write(b'live on\n' if on else b'live off\n')
                self.program.process.stdin.flush()
            except OSError as error:
                self.error = error
                return
            self.switched += 1
            on = not on

    def stop(self):
        self.stopping.set()
        self.join()


class StrayBytes(threading.Thread):
    """Sends stray bytes on the board's link every interval."""

    def __init__(self, board, every_s, count):
        super().__init__(daemon=True)
        self.board, self.every_s, self.count = board, every_s, count
        self.sent = 0
        self.error = None
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.wait(self.every_s):
            try:
                self.board.request('fault stray %d' % self.count)
                self.sent += 1
            except (OSError, RuntimeError) as error:
                self.error = str(error)
                return

    def stop(self):
        self.stopping.set()
        self.join()


# ---------------------------------------------------------------- report

def unescape(text):
    """A line of the board's command log back to its bytes."""
    out, i = bytearray(), 0
    while i < len(text):
        if text.startswith('\\\\', i):
            out.append(0x5C)
            i += 2
        elif text.startswith('\\x', i):
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(ord(text[i]))
            i += 1
    return bytes(out)


def conditions_at_each_cpi(commands):
    """Counter of (exposure ms, gain) in force on the board at each CPI."""
    exposure = gain = None
    seen = collections.Counter()
    for line in commands:
        if line.startswith('SINT'):
            exposure = struct.unpack('<H', unescape(line)[4:6])[0]
        elif line.startswith('SGDB'):
            gain = struct.unpack('<H', unescape(line)[4:6])[0] / 1000.0
        elif line.startswith('CPI'):
            seen[(exposure, gain)] += 1
    return seen


def lost_reasons(program_lines):
    marker = 'its capture request ended without a capture: '
    reasons = collections.Counter()
    for line in program_lines:
        if marker in line:
            reasons[line.split(marker, 1)[1].strip()] += 1
    return reasons


CAPTURE_VERDICTS = ('own', 'other', 'mixed', 'unknown')


def latency_text(latencies):
    if not latencies:
        return ''
    ordered = sorted(latency for _at, latency in latencies)
    worst_at = max(latencies, key=lambda entry: entry[1])[0]
    return ', latency median %.0f ms, 99%% %.0f ms, max %.0f ms (asked at %.1f s of the program\'s log)' % (
        1000 * statistics.median(ordered), 1000 * ordered[int(0.99 * (len(ordered) - 1))], 1000 * ordered[-1],
        worst_at)


def script_line(number, conditions, tally, seconds, latencies):
    captures = sum(tally.get(k, 0) for k in CAPTURE_VERDICTS)
    return ("  script %d (%s): %d captures (%.1f/s), %d own, %d another script's, %d mixed, %d unknown; "
            "%d lost, %d timed out%s" % (
                number, conditions, captures, captures / seconds,
                tally.get('own', 0), tally.get('other', 0), tally.get('mixed', 0), tally.get('unknown', 0),
                tally.get('lost', 0), tally.get('timeouts', 0), latency_text(latencies)))


def print_report(scripts, outcomes, seconds, board, program, strays, live_switches):
    print('Soak: %d scripts for %.0f s, %d stray-byte injections, live view switched %d times'
          % (len(scripts), seconds, strays, live_switches))
    totals = collections.Counter()
    for index, conditions in enumerate(scripts):
        tally, examples, latencies = outcomes.get(index, ({'failed': 1}, ['no result'], []))
        totals.update(tally)
        print(script_line(index + 1, conditions, tally, seconds, latencies))
        for example in examples:
            print('      ' + example)
    captures = sum(totals.get(k, 0) for k in CAPTURE_VERDICTS)
    print('  all: %d captures (%.1f/s), %d not at their own conditions, %d lost, %d timed out'
          % (captures, captures / seconds, captures - totals.get('own', 0), totals.get('lost', 0),
             totals.get('timeouts', 0)))
    commands = board.commands()
    print('  board: %d CPI, %d TEST; at each CPI the board held:' % (
        sum(1 for c in commands if c.startswith('CPI')), commands.count('TEST')))
    for (exposure, gain), count in conditions_at_each_cpi(commands).most_common():
        print('      %6d CPI at %s ms, gain %s' % (count, exposure, gain))
    lines = program.lines()
    for reason, count in lost_reasons(lines).most_common():
        print('  program: %d script requests ended without a capture: %s' % (count, reason))
    warnings = [line for line in lines if line.startswith(('warning: ', 'critical: ', 'fatal: '))]
    print('  program: %d warnings in its log (%s)' % (len(warnings), program.log))
    for line in collections.Counter(LOG_TIME.sub('', w)[:140] for w in warnings).most_common(6):
        print('      %5d x %s' % (line[1], line[0]))
    return totals


# ---------------------------------------------------------------- main

def parse_arguments(argv):
    p = argparse.ArgumentParser(description='Soak of the script link against the simulated board.')
    p.add_argument('program', help='the built program, e.g. build/bin/veltranova')
    p.add_argument('--duration', type=float, default=60.0, help='seconds of captures (default 60)')
    p.add_argument('--script', dest='scripts', action='append', type=parse_conditions, metavar='MS:GAIN[:FORM]',
                   help='a script at that exposure and linear gain (repeat; default 120:2 250:3 380:4); FORM: '
                        'one (settings and request in one write, the default), separate (each in a write of its '
                        'own), gain (its gain only), exposure (its exposure only)')
    p.add_argument('--stray-every', type=float, default=2.0, help='seconds between stray bytes (0: none)')
    p.add_argument('--stray-bytes', type=int, default=7, help='bytes of each injection (default 7)')
    p.add_argument('--capture-delay-ms', type=int, default=0, help="the board's delay before each capture answer")
    p.add_argument('--separate-writes', nargs='?', const='all', default='', metavar='N,...',
                   help='send exposure, gain and capture request in writes of their own (every script, '
                        'or those numbered N,... from 1)')
    p.add_argument('--timeout', type=float, default=20.0, help="seconds a script waits for a capture's answer")
    p.add_argument('--live-view-every', type=float, default=0.0, metavar='S',
                   help='switch the live view on and off every S seconds (0: never); runs the window through '
                        'vn_soak_host, found beside the program')
    p.add_argument('--display', choices=('offscreen', 'xvfb'), default='offscreen')
    p.add_argument('--nogui', action='store_true', help='start the program with --nogui')
    p.add_argument('--keep', action='store_true', help="keep the soak's folder (logs) and print its path")
    p.add_argument('--fail-on-lost', action='store_true',
                   help='exit 1 also when a request was lost or timed out')
    args = p.parse_args(argv)
    args.scripts = args.scripts or [Conditions(120, 2), Conditions(250, 3), Conditions(380, 4)]
    try:
        separate = (set(range(len(args.scripts))) if args.separate_writes == 'all' else
                    {int(n) - 1 for n in args.separate_writes.split(',') if n.strip()})
    except ValueError:
        p.error('--separate-writes takes script numbers separated by commas')
    args.scripts = [c._replace(form='separate') if i in separate and c.form == 'one' else c
                    for i, c in enumerate(args.scripts)]
    products = sorted(c.exposure * c.gain for c in args.scripts)
    if any(b - a < 0.01 * b for a, b in zip(products, products[1:])):
        p.error('two scripts have (nearly) the same exposure x gain: their captures could not be told apart')
    return args


def run_scripts(args, judge, program):
    """Runs every script until the duration has passed; their outcomes by
    script index and the seconds they ran."""
    fork = multiprocessing.get_context('fork')
    results = fork.Queue()
    started = time.monotonic()
    scripts = [fork.Process(target=run_script, args=(i, judge, program.port, started + args.duration, args.timeout,
                                                     program.started, results))
               for i in range(len(args.scripts))]
    for script in scripts:
        script.start()
    outcomes = {}
    while len(outcomes) < len(scripts):
        try:
            index, tally, examples, latencies = results.get(timeout=1.0)
            outcomes[index] = (tally, examples, latencies)
        except queue.Empty:
            if not any(s.is_alive() for s in scripts) and results.empty():
                break
    seconds = time.monotonic() - started
    for script in scripts:
        script.join()
    return outcomes, seconds


def verdict(args, outcomes, totals):
    """The exit status of a soak whose program survived it."""
    wrong = sum(totals.get(k, 0) for k in CAPTURE_VERDICTS if k != 'own')
    starved = any(outcomes.get(i, ({},))[0].get('own', 0) == 0 for i in range(len(args.scripts)))
    unfinished = totals.get('lost') or totals.get('timeouts') or totals.get('failed')
    return 1 if wrong or starved or (args.fail_on_lost and unfinished) else 0


def soak(args, judge, folder, board_options):
    board = program = stray = live = None
    try:
        board = SimulatedBoard(folder, board_options)
        program = Program(os.path.abspath(args.program), folder, board.link, args.display, args.nogui,
                          args.live_view_every > 0)
        if not wait_for_captures(program, board):
            print('soak: the program did not hand a script a capture (log: %s)' % program.log, file=sys.stderr)
            return 2
        if args.stray_every > 0:
            stray = StrayBytes(board, args.stray_every, args.stray_bytes)
            stray.start()
        if args.live_view_every > 0:
            live = LiveViewSwitch(program, args.live_view_every)
            live.start()
        outcomes, seconds = run_scripts(args, judge, program)
        if live:
            live.stop()
            if live.error:
                print('soak: live view no longer switched: %s' % live.error, file=sys.stderr)
        if stray:
            stray.stop()
            if stray.error:
                print('soak: stray bytes stopped: %s' % stray.error, file=sys.stderr)
        survived = program.running()
        totals = print_report(args.scripts, outcomes, seconds, board, program, stray.sent if stray else 0,
                              live.switched if live else 0)
        if not survived:
            print('soak: the program ended during the soak (exit status %s)' % program.process.returncode,
                  file=sys.stderr)
            return 2
        return verdict(args, outcomes, totals)
    except (OSError, RuntimeError) as error:
        print('soak: %s' % error, file=sys.stderr)
        return 2
    finally:
        if stray and stray.is_alive():
            stray.stop()
        if live and live.is_alive():
            live.stop()
        if program:
            program.stop()
        if board:
            board.stop()


def main(argv):
    args = parse_arguments(argv)
    board_options = ['--capture-delay-ms', str(args.capture_delay_ms)]
    judge = CaptureJudge(args.scripts, board_options)
    folder = tempfile.mkdtemp(prefix='vn-soak-')
    status = 2
    try:
        status = soak(args, judge, folder, board_options)
        return status
    finally:
        if args.keep or status != 0:
            print('soak: logs kept in %s' % folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    sys.exit(main(sys.argv[1:]))
