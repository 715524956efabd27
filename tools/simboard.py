#!/usr/bin/python3
"""Simulated spectrometer board on a pseudo-terminal.

The board side of the serial protocol, run as its own process so that the
application under test opens a real serial device and runs the code a user
runs. Standard library only.

    /usr/bin/python3 tools/simboard.py [--path-file F] [--link L]
        [--control SOCK] [--log F] [--profile NAME] [--memory-file F]
        [--module-sources NAME,...] [--SETTING VALUE ...]
    /usr/bin/python3 tools/simboard.py --print-folder

A --link, --control, --path-file or --log given as a bare name (no '/') lies
in the runtime folder: $XDG_RUNTIME_DIR when set, else /tmp/vn-sim-<uid>, made
with mode 0700 and refused when it is a link, another user's or open to
others. --print-folder prints that folder and ends. tools/simboard_control.py
sends control requests.

The first line on stdout is the slave path of the pty (flushed); every replug
prints the new one. --path-file F holds the current path (empty while
unplugged). --link L is a symlink that always points at the current slave
and is removed while unplugged, like a udev by-id link: point VELTRANOVA_PORT
at it and the application finds the board again after a replug.
SIGTERM ends the process with status 0.

Command log (--log F): one line per command received, flushed at once. The
terminating CR LF is not written; printable ASCII stays as it is, a backslash
is doubled and every other byte is written \\xHH. Module memory packets and the
flash-table data after W32 get one line each.

Control (--control SOCK, a Unix stream socket): one request per line, one
reply line "OK [payload]" or "ERR message":
    ping                      OK
    path                      OK <current slave path, empty while unplugged>
    unplug                    close the pty: the application sees a hang-up
    replug                    power-cycle onto a new pty; OK <new path>
    set KEY VALUE             change a setting (names below, '-' or '_')
    get KEY                   OK <value>
    fault NAME VALUE          split on|off, crlf on|off|i,j,...,
                              overload on|off, mute WORD,...|none,
                              silent on|off, flat N,
                              drop_cpi N, mute_once WORD,...,
                              silent_for MS, unplug_in_capture MS,
                              late_capture MS, stray N, extra_samples N,
                              ahead_of_capture HEX,
                              slow MS, text_across_capture on|off,
                              hold_capture on|off, cut_write N,
                              junk bytes|lines|off
    send TEXT                 send TEXT followed by CR LF to the application
    sendhex HEX               send raw bytes
    chattered                 OK <lines the wrong device (chatter_ms) has sent>
    spectrum                  OK <the samples the next capture will carry>
    image IMAG|LINA           OK <hex of the whole answer to that command>
    memory ADDR COUNT         OK <hex of the module memory>
    poke ADDR HEX             put bytes into the module memory (a module
                              changed behind the application's back)

Synthetic spectrum. For sample i of n (n = point_count in wavelength mode,
width in pixel mode after "LBM0"), x = i / (n - 1):
    signal(x) = 2000 g(x, 0.55, 0.30) + 12000 g(x, 0.30, 0.004)
              + 20000 g(x, 0.52, 0.006) + 6000 g(x, 0.78, 0.010),
    g(x, c, w) = exp(-((x - c) / w)^2 / 2)
    sample = round(dark_level + signal(x) * exposure / 100 * gain * exposure_scale)
clamped to 0 .. 65535 (16-bit samples, big-endian) or 0 .. 2^sample_bits - 1
(32-bit little-endian samples, when full_range is set). With noise set, every
sample gets gaussian noise of that standard deviation (before the clamp), as a
sensor's do; the captures cycle through 64 such draws, so that consecutive
captures differ and their extremes move while the board still answers at once. The exposure is the
last SINT (initially the GINF exposure), the gain the last SGDB or WVA7.
Where the encoded bytes would hold a CR LF pair, the less significant of the
two bytes is raised by one, so a clean capture never contains the separator;
the crlf fault then forces chosen samples to carry the pair. Every capture is
followed by CR LF.

Calibration sources, in wavelength mode, where sample i of n lies at
start_wl + i (stop_wl - start_wl) / n nm. lamp_lines puts gaussian lines
(sigma 1 nm) on lit captures only (a CPI digit above 0): each line sits at
the sensor pixel where the power-up polynomial (gpcc) reads line + lamp_shift,
and shows where the current polynomial (the last SPTC, else gpcc) reads that
pixel. raman_shift puts a line (sigma 0.03 nm) at 1 / (1 / raman_laser -
raman_shift / 1e7) on every capture. Either replaces the synthetic spectrum.

Faults: split cuts every answer at random points (seeded by split_seed) and
writes the pieces split_gap_ms apart; crlf puts CR LF inside sample data
(sample point_count / 3 for "on", or a list of indices) and in the first line
of a sensor image; overload follows each capture with "OVERLOAD 1" when a
sample clipped, "OVERLOAD 0" otherwise; mute lists command words that get no
answer ("*" all of them); flat_captures makes the next N captures all equal;
w32_done_delay_ms delays the "done" that follows a flash table (-1: never
sent); r32_crlf puts CR LF inside chosen floats of the R32 answer; lamp makes
CPI2 a smooth lamp curve and CPI0 the dark level;
drop_cpi leaves the next N CPI unanswered; mute_once drops the next answer of
each word listed, then answers again; silent_for MS mutes every answer for MS
ms from now; late_capture MS sends the answer to the next CPI MS ms late
(answers queued behind it wait too, as a board answers in order); stray N
sends N bytes without a line end at once; ahead_of_capture HEX sends those
bytes right after the next CPI, ahead of its answer (once); extra_samples N makes every capture
carry N more samples than announced (fewer when negative); slow MS sends
every answer in two halves, each MS ms after what went before;
text_across_capture cuts the next GBTP answer after its first half: the rest
goes out together with the answer to the next CPI, in one write;
unplug_in_capture MS unplugs the board MS ms after the next CPI
(set capture_delay_ms above MS to unplug before its answer; "replug" plugs
it in again); hold_capture on keeps the answer to the next CPI, and every
answer after it, until hold_capture off sends them in order (a capture in
flight for as long as a test needs); cut_write N keeps only the first N data
packets of the next module memory write, as a module that lost power
there: the rest of that write is taken and dropped, and the memory holds
what came before the cut; junk bytes|lines streams bytes of no answer
without pause, as fast as the application reads (without line ends, or in
lines of 62 bytes), and the board answers nothing until junk off; profile old-firmware (firmware 50) ends the GBLV, GSWC, GSOC, GADE and GADV
answers of the handshake (from RALL to the GADV answer) with a single LF, as
firmware below 60 does; JDFU makes the board leave (as unplug). chatter_ms
MS makes it a wrong device on the port: it logs the commands but answers
none, and sends a line of its own ("T=21.5C H=40% #n") every MS ms.
"""

import argparse
import collections
import math
import os
import random
import socket
import select
import signal
import stat
import struct
import sys
import time
import tty

MEMORY_SIZE = 0x10000
MAX_QUEUED_BYTES = 8 * 1024 * 1024
MAX_LINE = 65536

# name: (type, default, help). bool-like settings are ints 0/1.
SETTINGS = {
    # Identity record (GINF)
    'firmware': (int, 118, 'firmware version'),
    'module_type': (int, 0, 'light-source module type'),
    'exposure': (int, 100, 'exposure in ms at power-up'),
    'gain': (float, 1.0, 'gain at power-up'),
    'width': (int, 1280, 'sensor width (samples per capture in pixel mode)'),
    'binned_lines': (int, 100, 'binned lines'),
    'sensor_lines': (int, 1024, 'sensor lines'),
    'sensor_type': (int, 1, 'sensor type: 1 MT9M001, 2 IMX334, 3 IMX464'),
    'line_step': (int, 0, 'line step'),
    'adc_bits': (int, 12, 'ADC bit depth'),
    'sample_bits': (int, 16, 'total sample bit depth'),
    'full_range': (int, 0, '1: 32-bit little-endian samples'),
    'apparent_bits': (int, 16, 'apparent bit depth'),
    'ginf_length': (int, 44, 'characters of the GINF record sent'),
    'ginf': (str, '', 'raw GINF record, replaces the built one'),
    # Parameter dump (RALL)
    'rall_lines': (int, 20, 'lines of the dump before "OK" (19 or 20)'),
    'rall_style': (str, 'dump', 'dump, bat (BAT lines only) or recu (recu lines only)'),
    'serial': (str, 'SIM00042', 'serial number'),
    'start_row': (int, 16, 'sensor start row'),
    'cal_points': (str, '200:405,450:487,700:546,950:611', 'four pixel:wavelength points'),
    # Advanced parameters (GADV)
    'gadv_revision': (int, 3, 'GADV revision'),
    'spectro_type': (int, 0, 'spectrometer type code'),
    'cal_method': (int, 0, 'calibration method'),
    'start_wl': (int, 340, 'wavelength start'),
    'stop_wl': (int, 1040, 'wavelength stop'),
    'point_count': (int, 1400, 'points of a capture in wavelength mode'),
    'laser_wl': (float, 0.0, 'laser wavelength'),
    'sadv_forms': (str, '1,2,3', 'SADV forms the firmware knows'),
    # Other answers
    'black_level': (int, 0, 'GBLV value'),
    'device_dark': (int, 0, 'GADE value'),
    'gsoc': (str, '1 0 0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0', 'GSOC answer after "GSOC "'),
    'gswc': (str, '1 0 3 490 580 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 '
             '0.000000 0.000000 1.000000 0', 'GSWC answer after "GSWC "'),
    # The points lie on the sensor (width above), as a board's own do.
    'gpcc': (str, '1 2 3.400000E+02 5.000000E-01 2 100.0 1200.0 390.0 940.0', 'GPCC answer after "GPCC "'),
    'gbtp': (float, 23.5, 'GBTP value'),
    'uv8r': (str, '512 1024 2048 4095', 'UV8R values'),
    'physio': (str, '128-128', 'answer to TEST'),
    'snbr': (int, 0, 'last value of SNBR (no answer)'),
    'sstr': (int, 0, 'last value of SSTR (no answer)'),
    # Spectrum and timing
    'dark_level': (int, 500, 'sample value without light'),
    'exposure_scale': (float, 1.0, 'extra factor on the signal'),
    'capture_delay_ms': (int, 0, 'delay before a capture answer'),
    'noise': (float, 0.0, 'standard deviation (counts) of the noise added to every sample of a capture'),
    'clock_stamp': (int, 0, '1: sample 0 of a capture is the system\'s monotonic clock (ms, modulo 65536) at its CPI, '
                            'as every local process reads it'),
    'frame_size': (int, 128, 'data bytes per module memory frame'),
    # Faults
    'split': (int, 0, '1: cut answers at random points'),
    'split_seed': (int, 1, 'seed of the split points'),
    'split_gap_ms': (int, 5, 'pause between the pieces of a split answer'),
    'crlf': (str, '', '"on" or sample indices that carry CR LF'),
    'overload': (int, 0, '1: OVERLOAD line after each capture'),
    'mute': (str, '', 'command words never answered, "*" for all'),
    'flat_captures': (int, 0, 'the next N captures are all equal'),
    # Calibration sources
    'lamp_lines': (str, '', 'nm of lamp emission lines, comma-separated; replace the synthetic spectrum'),
    'lamp_shift': (float, 0.0, 'nm by which the lamp lines read high through the power-up polynomial'),
    'line_amplitude': (float, 1000.0, 'height of a lamp or Raman line at exposure 100 and gain 1'),
    'raman_shift': (float, 0.0, 'Raman shift (cm-1) of a line; 0: none'),
    'raman_laser': (float, 785.0, 'true laser wavelength (nm) that excites the Raman line'),
    # Flash correction table (slot 3) and the lamp of the intensity calibration
    'w32_done_delay_ms': (int, 0, 'delay before "done" answers a W32 table; -1 never answers'),
    'r32_crlf': (str, '', 'float indices of an R32 answer that carry CR LF (0D 0A 80 3F)'),
    'lamp': (int, 0, '1: CPI2 answers a smooth lamp curve, CPI0 the dark level'),
    'drop_cpi': (int, 0, 'the next N CPI get no answer'),
    'mute_once': (str, '', 'command words whose next answer is dropped once'),
    'unplug_in_capture_ms': (int, 0, 'unplug this many ms after the next CPI (0: never)'),
    'late_capture_ms': (int, 0, 'the answer to the next CPI comes this many ms late (once)'),
    'ahead_of_capture': (str, '', 'hex bytes sent after the next CPI, ahead of its answer (once)'),
    'extra_samples': (int, 0, 'samples a capture carries beyond those announced (negative: fewer)'),
    'slow_ms': (int, 0, 'every answer in two halves, each this many ms after the last'),
    'text_across_capture': (int, 0, '1: the next GBTP answer ends with the next capture\'s answer'),
    'hold_capture': (int, 0, '1: the next capture\'s answer, and all after it, wait for 0'),
    'cut_write': (int, -1, 'the next module memory write stores its first N data packets only (-1: all)'),
    'junk': (str, '', '"bytes" or "lines": stream bytes of no answer without pause (without line ends, or in '
             'lines), and answer nothing meanwhile'),
    'chatter_ms': (int, 0, 'a wrong device on the port: answers nothing and sends a line of its own every MS ms '
                   '(0: the board)'),
}

PROFILES = {
    'default': {},
    'old-firmware': {'firmware': 50},
    'full-range': {'full_range': 1, 'sample_bits': 24, 'apparent_bits': 24},
    # A light-source module with memory: eight channels and four read-outs.
    'source-module': {'module_type': 3},
    # The auto-calibration's lamp module: its source "Lamp" lights lines at
    # the default reference wavelengths, read 1.5 nm high.
    'lamp-module': {'module_type': 8, 'module_sources': 'Lamp',
                    'lamp_lines': '397,416,429,445,465,488.5,510,525,536,553.5,590,612.5,697',
                    'lamp_shift': 1.5},
    # A Raman laser module whose memory names its laser.
    'laser-module': {'module_type': 9, 'module_sources': 'Laser 785'},
}

# Module memory layout (the application's sourcemodule/EepromImage.h and
# EepromRecords.h): the descriptor at 0, the source count and record version
# at 0x100 and 0x101, version-4 source records of 1860 bytes from 0x102.
DESCRIPTOR_SIZE = 88
SOURCE_COUNT_ADDRESS = 0x100
SOURCE_VERSION_ADDRESS = 0x101
FIRST_SOURCE_ADDRESS = 0x102
SOURCE_V4_SIZE = 1860
SOURCE_NAME_SIZE = 14


def module_memory_with_sources(memory, names, module_type):
    """Writes a valid descriptor of the module type the board reports and one
    source record per name (the rest of each record zero: no preheat, no PWM)
    over the memory image."""
    descriptor = bytearray(DESCRIPTOR_SIZE)
    descriptor[0:3] = bytes([1, module_type & 0xFF, 1])  # isValid, module_ID, EEPROMVersion
    descriptor[4:8] = (4711).to_bytes(4, 'little')     # moduleSerialNumber
    descriptor[8:8 + 10] = b'Sim module'                # moduleName, NUL-terminated
    memory[0:DESCRIPTOR_SIZE] = descriptor
    memory[SOURCE_COUNT_ADDRESS] = len(names)
    memory[SOURCE_VERSION_ADDRESS] = 4
    for i, name in enumerate(names):
        record = bytearray(SOURCE_V4_SIZE)
        encoded = name.encode('latin-1')[:SOURCE_NAME_SIZE - 1]
        record[0:len(encoded)] = encoded
        address = FIRST_SOURCE_ADDRESS + i * SOURCE_V4_SIZE
        memory[address:address + SOURCE_V4_SIZE] = record
    return memory

# Command words followed by binary fields or a digit byte: their whole length.
FIXED_LENGTH = {
    b'SINT': 8, b'SGDB': 8, b'JDFU': 4, b'RMIO': 7, b'SMIO': 7,
    b'WVA': 8, b'WLA': 10,
    b'CPI': 6, b'RIO': 6, b'SIO': 6, b'R32': 6, b'W32': 6,
    b'SCM': 6, b'FBM': 6, b'LBM': 6, b'SSM': 6, b'SWL': 6,
}

HANDSHAKE_ANSWERS = ('GBLV', 'GSWC', 'GSOC', 'GADE', 'GADV')

# Peaks of the synthetic spectrum: (amplitude, centre, width) over x in 0..1.
PEAKS = ((2000.0, 0.55, 0.30), (12000.0, 0.30, 0.004), (20000.0, 0.52, 0.006), (6000.0, 0.78, 0.010))


class Stop(Exception):
    pass


def escape(data):
    out = []
    for b in data:
        if b == 0x5C:
            out.append('\\\\')
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append('\\x%02x' % b)
    return ''.join(out)


def as_bool(text):
    lowered = text.strip().lower()
    if lowered in ('on', 'true', 'yes'):
        return 1
    if lowered in ('off', 'false', 'no'):
        return 0
    return int(int(lowered, 0) != 0)


def convert(name, text):
    kind = SETTINGS[name][0]
    if kind is str:
        return text
    if kind is int and text.strip().lower() in ('on', 'true', 'yes', 'off', 'false', 'no'):
        return as_bool(text)
    return int(text, 0) if kind is int else kind(text)


def gain_from_wva7(code):
    if code < 32:
        return code / 8.0
    if code < 96:
        return (code - 64) / 4.0
    return float(code - 96 + 8)


def signal_at(x):
    return sum(a * math.exp(-((x - c) / w) ** 2 / 2.0) for a, c, w in PEAKS)


def polynomial_of(gpcc):
    """The coefficients of a GPCC/SPCC text: version, count, coefficients, ..."""
    fields = gpcc.split()
    count = int(fields[1])
    return [float(v) for v in fields[2:2 + count]]


def evaluate(coeffs, pixel):
    return sum(c * pixel ** j for j, c in enumerate(coeffs))


def inverse(coeffs, wavelength, lo=-10000.0, hi=20000.0):
    """The pixel where an increasing polynomial reads wavelength."""
    for _ in range(200):
        mid = (lo + hi) / 2.0
        if evaluate(coeffs, mid) < wavelength:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2.0


def remove_separators(data, width, big_endian):
    """Raises the less significant byte of every CR LF pair by one."""
    def weight(pos):
        k = pos % width
        return width - 1 - k if big_endian else k
    i = data.find(b'\r\n')
    while i >= 0:
        data[i if weight(i) <= weight(i + 1) else i + 1] += 1
        i = data.find(b'\r\n', i + 1)
    return data


class Board:
    def __init__(self, cfg, memory, log, path_file, link, verbose):
        self.cfg = cfg
        self.memory = memory
        self.log_file = log
        self.path_file = path_file
        self.link = link
        self.verbose = verbose
        self.flash_slots = {}
        self.master = None
        self.slave = None
        self.path = ''
        self.split_rng = None
        self.factory_gpcc = cfg['gpcc']
        self.timers = []  # [due (monotonic s), action]
        self.chatter_lines = 0  # lines the wrong device has sent
        self.chattering = False
        self.chatter_running = False
        self.power_up()
        self.start_chatter()

    # ---- state -------------------------------------------------------------

    def power_up(self):
        self.exposure = self.cfg['exposure']
        self.gain = self.cfg['gain']
        self.pixel_mode = False
        self.in_handshake = False
        self.inbuf = bytearray()
        self.mode = 'command'       # or 'packets' after WMMEM, 'w32' after W32
        self.write_packets_left = -1  # data packets the write in progress still stores; -1: all
        self.w32_slot = 0
        self.out = collections.deque()  # [bytes, wait_ms, ready_at]
        self.out_bytes = 0
        self.text_rest = b''  # the end of a text answer held for the next capture
        self.held = None  # answers kept by hold_capture, in order: [data, wait_ms]

    def setting(self, name, value):
        self.cfg[name] = value
        if name == 'exposure':
            self.exposure = value
        elif name == 'gain':
            self.gain = value
        elif name in ('split', 'split_seed'):
            self.split_rng = None
        elif name == 'hold_capture' and not value and self.held is not None:
            held, self.held = self.held, None
            for data, wait_ms in held:
                self.send(data, wait_ms)
        elif name == 'chatter_ms':
            self.start_chatter()

    def note(self, text):
        if self.verbose:
            print('simboard: ' + text, file=sys.stderr, flush=True)

    def log(self, data):
        if self.log_file:
            self.log_file.write(escape(data) + '\n')
            self.log_file.flush()

    # ---- timed faults ------------------------------------------------------

    def after(self, ms, action):
        self.timers.append([time.monotonic() + ms / 1000.0, action])

    def timer_wait(self, now):
        """Seconds until the next timed fault is due; None when none waits."""
        if not self.timers:
            return None
        return max(0.0, min(t[0] for t in self.timers) - now)

    def run_timers(self, now):
        due = [t for t in self.timers if t[0] <= now]
        self.timers = [t for t in self.timers if t[0] > now]
        for _, action in due:
            action()

    def start_chatter(self):
        if self.cfg['chatter_ms'] > 0 and not self.chatter_running:
            self.chatter_running = True
            self.after(self.cfg['chatter_ms'], self.chatter)

    def chatter(self):
        """The wrong device's own line, whatever was asked of it."""
        if self.cfg['chatter_ms'] <= 0:
            self.chatter_running = False
            return
        if self.master is not None:
            self.chattering = True
            self.line('T=21.5C H=40%% #%d' % self.chatter_lines)
            self.chattering = False
            self.chatter_lines += 1
        self.after(self.cfg['chatter_ms'], self.chatter)

    def silent_for(self, ms):
        self.setting('mute', '*')
        self.after(ms, lambda: self.setting('mute', ''))

    # ---- pty ---------------------------------------------------------------

    def plug(self):
        self.power_up()
        self.master, self.slave = os.openpty()
        # The board's own slave descriptor keeps the pty alive while the
        # application closes and reopens its side.
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self.slave)
        self.publish(self.path)
        print(self.path, flush=True)
        self.note('plugged ' + self.path)

    def unplug(self):
        if self.master is None:
            return
        os.close(self.master)
        os.close(self.slave)
        self.master = self.slave = None
        self.note('unplugged ' + self.path)
        self.path = ''
        self.publish('')
        self.power_up()

    def publish(self, path):
        if self.path_file:
            tmp = self.path_file + '.tmp'
            with open(tmp, 'w') as f:
                f.write(path + '\n' if path else '')
            os.replace(tmp, self.path_file)
        if self.link:
            if path:
                tmp = self.link + '.tmp'
                if os.path.lexists(tmp):
                    os.unlink(tmp)
                os.symlink(path, tmp)
                os.replace(tmp, self.link)
            elif os.path.lexists(self.link):
                os.unlink(self.link)

    # ---- output ------------------------------------------------------------

    def send(self, data, wait_ms=0):
        if self.master is None or not data:
            return
        # A held answer keeps those after it waiting: the board answers in order.
        if self.held is not None:
            self.held.append([bytes(data), wait_ms])
            return
        if self.cfg['junk'] or (self.cfg['chatter_ms'] > 0 and not self.chattering):
            return
        if self.out_bytes + len(data) > MAX_QUEUED_BYTES:
            self.note('output queue full, %d bytes dropped' % len(data))
            return
        pieces = [bytes(data)]
        if self.cfg['slow_ms'] > 0:
            half = len(data) // 2
            for piece in (data[:half], data[half:]):
                if piece:
                    self.out.append([bytes(piece), max(wait_ms, self.cfg['slow_ms']), None])
                    self.out_bytes += len(piece)
            return
        if self.cfg['split'] and len(data) > 1:
            if self.split_rng is None:
                self.split_rng = random.Random(self.cfg['split_seed'])
            cuts = sorted(self.split_rng.sample(range(1, len(data)), min(len(data) - 1, self.split_rng.randint(1, 4))))
            bounds = [0] + cuts + [len(data)]
            pieces = [bytes(data[a:b]) for a, b in zip(bounds, bounds[1:])]
        for n, piece in enumerate(pieces):
            self.out.append([piece, wait_ms if n == 0 else self.cfg['split_gap_ms'], None])
            self.out_bytes += len(piece)

    def stream_junk(self):
        """While the junk fault is on, keeps a chunk of it ready to go: the
        pty takes it as fast as the application reads."""
        kind = self.cfg['junk']
        if not kind or self.master is None or self.out:
            return
        # Bytes that never form a CR LF nor begin a text the application knows.
        chunk = bytes(0x80 + i % 64 for i in range(4096))
        if kind == 'lines':
            chunk = b''.join(chunk[i:i + 62] + b'\r\n' for i in range(0, len(chunk), 62))
        self.out.append([chunk, 0, None])
        self.out_bytes += len(chunk)

    def line(self, text, end=b'\r\n'):
        self.send(text.encode('latin-1') + end)

    def head_wait(self, now):
        """Seconds until the first queued piece may go; None when nothing waits."""
        if not self.out or self.master is None:
            return None
        head = self.out[0]
        if head[2] is None:
            head[2] = now + head[1] / 1000.0
        return max(0.0, head[2] - now)

    def flush_some(self):
        head = self.out[0]
        try:
            n = os.write(self.master, head[0])
        except BlockingIOError:
            return
        except OSError as e:
            self.note('write failed: %s' % e)
            n = len(head[0])
        self.out_bytes -= n
        if n < len(head[0]):
            head[0] = head[0][n:]
            head[1] = 0
        else:
            self.out.popleft()

    # ---- input -------------------------------------------------------------

    def receive(self):
        try:
            data = os.read(self.master, 65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            return
        self.inbuf += data
        self.parse()

    def parse(self):
        while self.inbuf and self.master is not None:
            if self.mode == 'packets' and not self.take_packet():
                return
            if self.mode == 'w32' and not self.take_w32_data():
                return
            if self.mode != 'command':
                continue
            buf = self.inbuf
            length = None
            waiting = False
            for word, size in FIXED_LENGTH.items():
                if buf.startswith(word):
                    length = size
                    break
                if len(buf) < len(word) and word.startswith(bytes(buf)):
                    waiting = True
            if length is not None:
                if len(buf) < length:
                    return
                cmd = bytes(buf[:length])
                del buf[:length]
                self.log(cmd[:-2] if cmd.endswith(b'\r\n') else cmd)
                self.fixed_command(cmd)
                continue
            if waiting:
                return
            end = buf.find(b'\r\n')
            if end < 0:
                if len(buf) > MAX_LINE:
                    self.log(bytes(buf))
                    del buf[:]
                return
            text = bytes(buf[:end])
            del buf[:end + 2]
            if text:
                self.log(text)
                self.text_command(text.decode('latin-1'))

    def take_packet(self):
        buf = self.inbuf
        if buf[0] not in (1, 2):
            # Not a packet: the write was abandoned, read commands again.
            self.mode = 'command'
            return True
        if len(buf) < 7:
            return False
        length = buf[1] << 8 | buf[2]
        if len(buf) < 7 + length:
            return False
        packet = bytes(buf[:7 + length])
        del buf[:7 + length]
        self.log(packet)
        if packet[0] == 2:
            self.mode = 'command'
            return True
        address = struct.unpack('<I', packet[3:7])[0]
        data = packet[7:]
        if self.write_packets_left == 0:
            return True
        if self.write_packets_left > 0:
            self.write_packets_left -= 1
        if address < MEMORY_SIZE:
            data = data[:MEMORY_SIZE - address]
            self.memory[address:address + len(data)] = data
        return True

    def take_w32_data(self):
        size = 4 * self.cfg['point_count']
        if len(self.inbuf) < size:
            return False
        data = bytes(self.inbuf[:size])
        del self.inbuf[:size]
        self.log(data)
        self.flash_slots[self.w32_slot] = data
        self.mode = 'command'
        self.flash_written()
        return True

    # ---- commands ----------------------------------------------------------

    def muted(self, word):
        words = [w.strip() for w in self.cfg['mute'].split(',')]
        if '*' in words or word in words:
            return True
        once = [w.strip() for w in self.cfg['mute_once'].split(',') if w.strip()]
        if word in once:
            once.remove(word)
            self.cfg['mute_once'] = ','.join(once)
            return True
        return False

    def answer(self, word, text, end=b'\r\n'):
        if not self.muted(word):
            self.line(text, end)

    def fixed_command(self, cmd):
        word = cmd[:4] if cmd[:4] in FIXED_LENGTH else cmd[:3]
        digit = cmd[len(word)] - 0x30 if len(cmd) > len(word) else 0
        if word == b'SINT':
            self.exposure = struct.unpack('<H', cmd[4:6])[0]
        elif word == b'SGDB':
            self.gain = struct.unpack('<H', cmd[4:6])[0] / 1000.0
        elif word == b'WVA':
            value = struct.unpack('<H', cmd[4:6])[0]
            if digit == 7:
                self.gain = gain_from_wva7(cmd[4])
            elif digit == 0:
                self.cfg['start_row'] = value
        elif word == b'WLA':
            pixel, wavelength = struct.unpack('<HH', cmd[4:8])
            points = self.calibration_points()
            if 0 <= digit < 4:
                points[digit] = (pixel, wavelength)
                self.cfg['cal_points'] = ','.join('%d:%d' % p for p in points)
            self.answer('WLA', 'Lambda%d: %04X%04X' % (digit + 1, wavelength, pixel))
        elif word == b'CPI':
            self.lit = digit > 0
            ahead = self.cfg['ahead_of_capture']
            if ahead:
                self.cfg['ahead_of_capture'] = ''
                self.send(bytes.fromhex(ahead), 0)
            if self.cfg['lamp']:
                self.lamp_capture(digit)
            else:
                self.capture()
        elif word == b'LBM':
            self.pixel_mode = digit == 0
        elif word == b'R32':
            self.flash_read(digit)
        elif word == b'W32':
            self.w32_slot = digit
            self.mode = 'w32'
        elif word == b'JDFU':
            # The board leaves for its firmware-update mode: its port goes away.
            self.unplug()
        # RIO, SIO, SCM, FBM, SSM, SWL, RMIO, SMIO: no answer.

    def text_command(self, text):
        word = text.split(' ', 1)[0]
        rest = text[len(word):].strip()
        if word.startswith('WTX'):
            if word.startswith('WTX3'):
                self.cfg['serial'] = text[4:].strip()
            return
        handler = getattr(self, 'cmd_' + word, None)
        if handler:
            handler(rest)

    def cmd_RALL(self, rest):
        self.in_handshake = True
        style = self.cfg['rall_style']
        if style == 'bat':
            for _ in range(4):
                self.answer('RALL', 'BAT 4.00')
            return
        if style == 'recu':
            for _ in range(3):
                self.answer('RALL', 'recu RALL')
            return
        n = self.cfg['rall_lines']
        lines = ['%04X%04X' % (0x1000 + i, i) for i in range(n)]
        lines[n - 18] = '%04X' % (self.cfg['start_row'] & 0xFFFF)
        lines[n - 5] = self.cfg['serial'] + ' serial'
        for k, (pixel, wavelength) in enumerate(self.calibration_points()):
            lines[n - 4 + k] = '%04X%04X' % (wavelength & 0xFFFF, pixel & 0xFFFF)
        for line in lines + ['OK']:
            self.answer('RALL', line)

    def cmd_GINF(self, rest):
        self.answer('GINF', self.ginf_record())

    def handshake_answer(self, word, text):
        end = b'\n' if self.in_handshake and self.cfg['firmware'] < 60 else b'\r\n'
        self.answer(word, text, end)

    def cmd_GBLV(self, rest):
        self.handshake_answer('GBLV', 'GBLV %d' % self.cfg['black_level'])

    def cmd_GSWC(self, rest):
        self.handshake_answer('GSWC', 'GSWC ' + self.cfg['gswc'])

    def cmd_GSOC(self, rest):
        self.handshake_answer('GSOC', 'GSOC ' + self.cfg['gsoc'])

    def cmd_GADE(self, rest):
        self.handshake_answer('GADE', 'GADE %d' % self.cfg['device_dark'])

    def cmd_GADV(self, rest):
        c = self.cfg
        text = 'GADV %d %d %d %d %d %d' % (c['gadv_revision'], c['spectro_type'], c['cal_method'],
                                           c['start_wl'], c['stop_wl'], c['point_count'])
        if c['gadv_revision'] == 2:
            text += ' %d' % int(c['laser_wl'])
        elif c['gadv_revision'] != 1:
            text += ' %.4f' % c['laser_wl']
        self.handshake_answer('GADV', text)
        if not self.muted('GADV'):
            self.in_handshake = False

    def cmd_GBTP(self, rest):
        if self.cfg['text_across_capture'] and not self.muted('GBTP'):
            self.cfg['text_across_capture'] = 0
            text = ('GBTP %f' % self.cfg['gbtp']).encode('latin-1') + b'\r\n'
            self.send(text[:len(text) // 2])
            self.text_rest = text[len(text) // 2:]
            return
        self.answer('GBTP', 'GBTP %f' % self.cfg['gbtp'])

    def cmd_UV8R(self, rest):
        self.answer('UV8R', 'UV8R ' + self.cfg['uv8r'])

    def cmd_TEST(self, rest):
        self.answer('TEST', self.cfg['physio'])

    def cmd_GPCC(self, rest):
        self.answer('GPCC', 'GPCC ' + self.cfg['gpcc'])

    def cmd_SPCC(self, rest):
        self.cfg['gpcc'] = rest
        self.temporary_gpcc = None

    def cmd_SPTC(self, rest):
        # A temporary calibration: used for the spectrum, while GPCC reads the stored one.
        self.temporary_gpcc = rest

    def cmd_SAVC(self, rest):
        self.answer('SAVC', 'Sauvegarde de la configuration en flash :')
        self.answer('SAVC', 'OK')

    def cmd_SAVU(self, rest):
        self.answer('SAVU', 'Sauvegarde de la configuration usine en flash :')
        self.answer('SAVU', 'OK')

    def cmd_SFFR(self, rest):
        fields = rest.split()
        if len(fields) == 3:
            self.cfg['full_range'] = int(fields[0] != '0')
            self.cfg['sample_bits'] = int(fields[1])
            self.cfg['apparent_bits'] = int(fields[2])

    def cmd_SADV(self, rest):
        fields = rest.split()
        forms = [f.strip() for f in self.cfg['sadv_forms'].split(',')]
        if not fields or fields[0] not in forms:
            self.answer('SADV', 'not supported')
            return
        keys = ('spectro_type', 'cal_method', 'start_wl', 'stop_wl', 'point_count')
        for key, value in zip(keys, fields[1:6]):
            self.cfg[key] = int(value)
        if fields[0] in ('2', '3') and len(fields) > 6:
            self.cfg['laser_wl'] = float(fields[6])

    def cmd_SBLV(self, rest):
        self.cfg['black_level'] = int(rest or 0)

    def cmd_SSOC(self, rest):
        self.cfg['gsoc'] = rest

    def cmd_SSWC(self, rest):
        self.cfg['gswc'] = rest

    def cmd_IMAG(self, rest):
        self.image(self.image_lines('IMAG'), 'IMAG')

    def cmd_LINA(self, rest):
        self.image(self.image_lines('LINA'), 'LINA')

    def cmd_SNBR(self, rest):
        self.keyed_value('snbr', rest)

    def cmd_SSTR(self, rest):
        self.keyed_value('sstr', rest)

    def keyed_value(self, name, rest):
        try:
            self.cfg[name] = int(rest)
        except ValueError:
            pass

    def cmd_RMMEM(self, rest):
        self.memory_read(0, MEMORY_SIZE, 'RMMEM')

    def cmd_RMMEMB(self, rest):
        fields = rest.split()
        if len(fields) == 2:
            self.memory_read(int(fields[0]), int(fields[1]), 'RMMEMB')

    def cmd_WMMEM(self, rest):
        self.mode = 'packets'
        # A cut applies to one write.
        self.write_packets_left = self.cfg['cut_write']
        self.cfg['cut_write'] = -1

    # ---- answers with data -------------------------------------------------

    def calibration_points(self):
        points = []
        for item in self.cfg['cal_points'].split(','):
            pixel, wavelength = item.split(':')
            points.append((int(pixel), int(wavelength)))
        return (points + [(0, 0)] * 4)[:4]

    def ginf_record(self):
        c = self.cfg
        if c['ginf']:
            return c['ginf']
        fields = [(c['firmware'], 2), (c['module_type'], 2), (0, 2), (0, 2), (0, 2),
                  (self.exposure, 4), (int(round(self.gain * 100)), 4),
                  (c['width'], 4), (c['binned_lines'], 4), (c['sensor_lines'], 4),
                  (c['sensor_type'], 2), (0, 2), (c['line_step'], 2), (c['adc_bits'], 2),
                  (c['sample_bits'], 2), (c['full_range'], 2), (c['apparent_bits'], 2)]
        record = ''.join('%0*X' % (digits, value & ((1 << 4 * digits) - 1)) for value, digits in fields)
        return record[:c['ginf_length']]

    def sample_count(self):
        return self.cfg['width'] if self.pixel_mode else self.cfg['point_count']

    def crlf_indices(self, n):
        choice = self.cfg['crlf'].strip().lower()
        if choice in ('', 'off', '0'):
            return []
        if choice == 'on':
            return [n // 3]
        return [int(i) for i in choice.split(',') if 0 <= int(i) < n]

    def capture_samples(self, advance=True):
        """The samples of the next capture and whether one of them clipped.
        The last result is kept: a board answering at once must not spend
        milliseconds of Python on every capture of a benchmark."""
        c = self.cfg
        key = (self.sample_count(), self.exposure, self.gain, c['exposure_scale'], c['dark_level'],
               c['full_range'], c['sample_bits'], c['flat_captures'] > 0, c['crlf'], self.calibration_source_key())
        if getattr(self, 'last_capture', (None,))[0] != key:
            self.last_capture = (key, self.compute_samples())
        samples, clipped = self.last_capture[1]
        if c['noise'] > 0 and c['flat_captures'] <= 0:
            return self.noisy_samples(key, samples, advance)
        return list(samples), clipped

    NOISY_DRAWS = 64
    NOISE_STEP = 127  # samples between the noise of two draws

    def noisy_samples(self, key, samples, advance):
        """The next of NOISY_DRAWS noisy versions of samples, each made once."""
        c = self.cfg
        n = len(samples)
        if getattr(self, 'noisy_key', None) != (key, c['noise']):
            self.noisy_key = (key, c['noise'])
            self.noisy_draws = {}
            self.noisy_round = 0
            rng = random.Random(n)
            self.noise_values = [int(round(rng.gauss(0.0, c['noise'])))
                                 for _ in range(n + self.NOISY_DRAWS * self.NOISE_STEP)]
        index = self.noisy_round % self.NOISY_DRAWS
        self.noisy_round += 1 if advance else 0
        if index not in self.noisy_draws:
            top = (1 << min(max(c['sample_bits'], 1), 32)) - 1 if c['full_range'] else 0xFFFF
            offset = index * self.NOISE_STEP
            noisy = [s + e for s, e in zip(samples, self.noise_values[offset:offset + n])]
            clipped = any(v > top for v in noisy)
            noisy = [0 if v < 0 else top if v > top else v for v in noisy]
            # Noise may make a separator pair: cleaned as any capture, the
            # crlf fault's samples put back after.
            data = bytes(self.encode(noisy))
            if c['full_range']:
                noisy = [v & 0xFFFFFFFF for v in struct.unpack('<%di' % n, data)]
            else:
                noisy = list(struct.unpack('>%dH' % n, data))
            for i in self.crlf_indices(n):
                noisy[i] = samples[i]
            self.noisy_draws[index] = (noisy, clipped)
        noisy, clipped = self.noisy_draws[index]
        return list(noisy), clipped

    def compute_samples(self):
        c = self.cfg
        n = self.sample_count()
        top = (1 << min(max(c['sample_bits'], 1), 32)) - 1 if c['full_range'] else 0xFFFF
        if c['flat_captures'] > 0:
            return [min(c['dark_level'], top)] * n, False
        factor = self.exposure / 100.0 * self.gain * c['exposure_scale']
        samples = []
        clipped = False
        for i in range(n):
            x = i / (n - 1) if n > 1 else 0.0
            v = int(round(c['dark_level'] + self.signal(i, n, x) * factor))
            if v > top or v < 0:
                clipped = clipped or v > top
                v = min(max(v, 0), top)
            samples.append(v)
        data = self.encode(samples)
        width = 4 if c['full_range'] else 2
        samples = [self.decode(data[k:k + width]) for k in range(0, len(data), width)]
        for i in self.crlf_indices(n):
            samples[i] = 0x0A0D if c['full_range'] else 0x0D0A
        return samples, clipped

    # ---- calibration sources ---------------------------------------------

    def calibration_source_key(self):
        c = self.cfg
        return (c['lamp_lines'], c['lamp_shift'], c['line_amplitude'], c['raman_shift'], c['raman_laser'],
                c['start_wl'], c['stop_wl'], getattr(self, 'lit', False), self.current_gpcc())

    def current_gpcc(self):
        return getattr(self, 'temporary_gpcc', None) or self.cfg['gpcc']

    def signal(self, i, n, x):
        c = self.cfg
        if not c['lamp_lines'] and not c['raman_shift']:
            return signal_at(x)
        wavelength = c['start_wl'] + i * (c['stop_wl'] - c['start_wl']) / float(n)
        total = 0.0
        if c['raman_shift']:
            line = 1.0 / (1.0 / c['raman_laser'] - c['raman_shift'] / 1e7)
            total += c['line_amplitude'] * math.exp(-((wavelength - line) / 0.03) ** 2 / 2.0)
        if c['lamp_lines'] and getattr(self, 'lit', False):
            for line in self.lamp_positions():
                total += c['line_amplitude'] * math.exp(-((wavelength - line) / 1.0) ** 2 / 2.0)
        return total

    def lamp_positions(self):
        factory = polynomial_of(self.factory_gpcc)
        current = polynomial_of(self.current_gpcc())
        positions = []
        for text in self.cfg['lamp_lines'].split(','):
            pixel = inverse(factory, float(text) + self.cfg['lamp_shift'])
            positions.append(evaluate(current, pixel))
        return positions

    def encode(self, samples, clean=True):
        if self.cfg['full_range']:
            data = bytearray(struct.pack('<%di' % len(samples), *[s if s < 2 ** 31 else s - 2 ** 32 for s in samples]))
            return remove_separators(data, 4, False) if clean else data
        data = bytearray(struct.pack('>%dH' % len(samples), *samples))
        return remove_separators(data, 2, True) if clean else data

    def decode(self, chunk):
        return struct.unpack('<i', chunk)[0] if len(chunk) == 4 else struct.unpack('>H', chunk)[0]

    def capture(self):
        if self.cfg['unplug_in_capture_ms'] > 0:
            self.after(self.cfg['unplug_in_capture_ms'], self.unplug)
            self.cfg['unplug_in_capture_ms'] = 0
        if self.cfg['drop_cpi'] > 0:
            self.cfg['drop_cpi'] -= 1
            return
        samples, clipped = self.capture_samples()
        if self.cfg['clock_stamp'] and samples:
            stamp = int(time.monotonic() * 1000) & 0xFFFF
            # Never a separator, within it or with the next sample, as a
            # clean capture never holds one.
            samples[0] = stamp + 1 if stamp == 0x0D0A or stamp & 0xFF == 0x0D else stamp
        if self.cfg['flat_captures'] > 0:
            self.cfg['flat_captures'] -= 1
        if self.muted('CPI'):
            return
        extra = self.cfg['extra_samples']
        if extra > 0:
            samples = samples + [samples[i % len(samples)] for i in range(extra)] if samples else samples
        elif extra < 0:
            samples = samples[:max(0, len(samples) + extra)]
        delay = self.cfg['capture_delay_ms']
        if self.cfg['late_capture_ms'] > 0:
            delay = self.cfg['late_capture_ms']
            self.cfg['late_capture_ms'] = 0
        if self.cfg['hold_capture'] and self.held is None:
            self.held = []
        self.send(self.text_rest + self.encode(samples, clean=False) + b'\r\n', delay)
        self.text_rest = b''
        if self.cfg['overload']:
            self.line('OVERLOAD %d' % (1 if clipped else 0))

    # ---- flash correction table and calibration lamp ----------------------

    def flash_written(self):
        delay = self.cfg['w32_done_delay_ms']
        if delay >= 0 and not self.muted('W32'):
            self.send(b'done\r\n', delay)

    def flash_read(self, slot):
        n = self.cfg['point_count']
        data = bytearray(self.flash_slots.get(slot, struct.pack('<f', 1.0) * n))
        for i in self.crlf_indices_of('r32_crlf', len(data) // 4):
            data[4 * i:4 * i + 4] = b'\r\n\x80\x3f'
        if not self.muted('R32'):
            self.send(bytes(data) + b'\r\n')

    def crlf_indices_of(self, name, n):
        return [int(i) for i in self.cfg[name].split(',') if i.strip() and 0 <= int(i) < n]

    def lamp_capture(self, source):
        """A smooth lamp curve for source 2, the bare dark level otherwise."""
        c = self.cfg
        n = self.sample_count()
        factor = self.exposure / 100.0 * self.gain * c['exposure_scale'] if source == 2 else 0.0
        samples = [min(0xFFFF, int(round(c['dark_level'] + factor * 10000.0 *
                                         math.exp(-((i / max(n - 1, 1) - 0.6) / 0.35) ** 2 / 2.0))))
                   for i in range(n)]
        if not self.muted('CPI'):
            self.send(self.encode(samples) + b'\r\n', c['capture_delay_ms'])

    def image(self, lines, word):
        if self.muted(word):
            return
        self.send(self.image_bytes(lines))

    def image_lines(self, word):
        return self.cfg['sensor_lines'] // (self.cfg['line_step'] + 1) if word == 'IMAG' else self.cfg['binned_lines']

    def image_bytes(self, lines):
        """The whole answer to IMAG or LINA: every row then CR LF, then "$$"."""
        c = self.cfg
        width = c['width']
        profile = [signal_at(col / (width - 1) if width > 1 else 0.0) / 20000.0 for col in range(width)]
        centre = lines / 2.0
        spread = max(c['binned_lines'] / 2.0, 1.0)
        rows = {}
        out = bytearray()
        for r in range(lines):
            level = int(64 * math.exp(-((r - centre) / spread) ** 2 / 2.0))
            row = rows.get(level)
            if row is None:
                row = bytes(min(255, 8 + int(240 * p * level / 64.0)) for p in profile).replace(b'\r', b'\x0e')
                rows[level] = row
            if r == 0 and width > 1 and self.crlf_indices(width - 1):
                k = self.crlf_indices(width - 1)[0]
                row = row[:k] + b'\r\n' + row[k + 2:]
            out += row + b'\r\n'
        out += b'$$\r\n'
        return out

    def memory_read(self, address, count, word):
        if self.muted(word):
            return
        end = min(address + count, MEMORY_SIZE)
        size = max(1, min(self.cfg['frame_size'], 0xFFFF))
        out = bytearray()
        for a in range(address, end, size):
            chunk = self.memory[a:min(a + size, end)]
            out += struct.pack('>BH', 1, len(chunk)) + struct.pack('<I', a) + chunk
        out += b'\x02\x00\x00\x00\x00\x00\x00'
        self.send(out)


class Control:
    """Line-based control socket; one reply line per request."""

    def __init__(self, board, path):
        self.board = board
        self.path = path
        if os.path.exists(path):
            os.unlink(path)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(4)
        self.server.setblocking(False)
        self.clients = {}

    def close(self):
        for client in self.clients:
            client.close()
        self.server.close()
        if os.path.exists(self.path):
            os.unlink(self.path)

    def accept(self):
        try:
            client, _ = self.server.accept()
        except BlockingIOError:
            return
        client.setblocking(False)
        self.clients[client] = bytearray()

    def serve(self, client):
        try:
            data = client.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b''
        if not data:
            del self.clients[client]
            client.close()
            return
        buf = self.clients[client]
        buf += data
        while b'\n' in buf:
            end = buf.index(b'\n')
            request = buf[:end].decode('utf-8', 'replace').strip()
            del buf[:end + 1]
            try:
                reply = self.handle(request)
                reply = 'OK' + (' ' + reply if reply else '')
            except Exception as e:  # a bad request must not end the board
                reply = 'ERR ' + str(e).replace('\n', ' ')
            try:
                client.setblocking(True)
                client.sendall((reply + '\n').encode('utf-8'))
                client.setblocking(False)
            except OSError:
                pass

    def handle(self, request):
        board = self.board
        verb, _, rest = request.partition(' ')
        rest = rest.strip()
        if verb == 'ping':
            return ''
        if verb == 'path':
            return board.path
        if verb == 'unplug':
            board.unplug()
            return ''
        if verb == 'replug':
            board.unplug()
            board.plug()
            return board.path
        if verb in ('set', 'get'):
            name, _, value = rest.partition(' ')
            name = name.replace('-', '_')
            if name not in SETTINGS:
                raise ValueError('unknown setting ' + name)
            if verb == 'get':
                return str(board.cfg[name])
            board.setting(name, convert(name, value.strip()))
            return ''
        if verb == 'fault':
            name, _, value = rest.partition(' ')
            value = value.strip()
            aliases = {'flat': 'flat_captures'}
            if name == 'silent':
                board.setting('mute', '*' if as_bool(value) else '')
            elif name == 'mute':
                board.setting('mute', '' if value == 'none' else value)
            elif name == 'crlf':
                board.setting('crlf', '' if value == 'off' else value)
            elif name == 'junk':
                if value not in ('bytes', 'lines', 'off'):
                    raise ValueError('junk is bytes, lines or off')
                board.setting('junk', '' if value == 'off' else value)
            elif name == 'silent_for':
                board.silent_for(int(value))
            elif name in ('drop_cpi', 'mute_once', 'unplug_in_capture', 'late_capture', 'extra_samples', 'slow',
                          'ahead_of_capture'):
                name = {'unplug_in_capture': 'unplug_in_capture_ms', 'late_capture': 'late_capture_ms',
                        'slow': 'slow_ms'}.get(name, name)
                board.setting(name, convert(name, value))
            elif name == 'stray':
                # Bytes of no answer: never a CR LF, never a text the queue knows.
                board.send(bytes(0x80 + i % 64 for i in range(int(value))))
            elif aliases.get(name, name) in ('split', 'overload', 'flat_captures', 'text_across_capture',
                                                'hold_capture', 'cut_write'):
                name = aliases.get(name, name)
                board.setting(name, convert(name, value))
            else:
                raise ValueError('unknown fault ' + name)
            return ''
        if verb == 'send':
            board.line(rest)
            return ''
        if verb == 'sendhex':
            board.send(bytes.fromhex(rest))
            return ''
        if verb == 'chattered':
            return str(board.chatter_lines)
        if verb == 'spectrum':
            return ' '.join(str(s) for s in board.capture_samples(advance=False)[0])
        if verb == 'image':
            return bytes(board.image_bytes(board.image_lines(rest.upper()))).hex()
        if verb == 'memory':
            address, count = (int(v, 0) for v in rest.split())
            return bytes(board.memory[address:address + count]).hex()
        if verb == 'poke':
            address, data = rest.split()
            address = int(address, 0)
            data = bytes.fromhex(data)
            if address < 0 or address + len(data) > MEMORY_SIZE:
                raise ValueError('poke past the module memory')
            board.memory[address:address + len(data)] = data
            return ''
        raise ValueError('unknown request ' + verb)


def runtime_folder():
    """$XDG_RUNTIME_DIR, else /tmp/vn-sim-<uid> (a root shell, su and cron
    set no runtime folder), made private when missing. The link and the
    control socket lie there, where no other user can replace them."""
    given = os.environ.get('XDG_RUNTIME_DIR')
    if given:
        return given
    folder = '/tmp/vn-sim-%d' % os.getuid()
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    info = os.lstat(folder)
    if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.getuid() or info.st_mode & 0o077:
        raise SystemExit('simboard: %s is not a private folder of this user; set XDG_RUNTIME_DIR' % folder)
    return folder


def in_runtime_folder(name):
    """A bare name lies in the runtime folder; a path stays as it is."""
    if not name or '/' in name:
        return name
    return os.path.join(runtime_folder(), name)


def parse_arguments(argv):
    p = argparse.ArgumentParser(description='Simulated spectrometer board on a pseudo-terminal.')
    p.add_argument('--path-file', help='file that holds the current slave path')
    p.add_argument('--link', help='symlink kept pointing at the current slave')
    p.add_argument('--control', help='Unix socket for control requests')
    p.add_argument('--log', help='file that receives every command, one per line')
    p.add_argument('--memory-file', help='initial 64 KiB module memory (zeros otherwise)')
    p.add_argument('--module-sources', default=None,
                   help='comma-separated source names: the module memory gets a descriptor and these source records')
    p.add_argument('--profile', choices=sorted(PROFILES), default='default')
    p.add_argument('--exit-on-stdin-eof', action='store_true', help='end when stdin closes (the parent died)')
    p.add_argument('--verbose', action='store_true', help='report plugs and dropped output on stderr')
    p.add_argument('--print-folder', action='store_true',
                   help='print the folder where bare names of files and sockets lie, and end')
    for name, (kind, default, text) in SETTINGS.items():
        p.add_argument('--' + name.replace('_', '-'), dest=name, default=None,
                       help='%s (default %s)' % (text, default))
    args = p.parse_args(argv)
    for name in ('path_file', 'link', 'control', 'log'):
        setattr(args, name, in_runtime_folder(getattr(args, name)))
    cfg = {name: entry[1] for name, entry in SETTINGS.items()}
    profile = dict(PROFILES[args.profile])
    profile_sources = profile.pop('module_sources', None)
    if args.module_sources is None:
        args.module_sources = profile_sources
    cfg.update(profile)
    for name in SETTINGS:
        value = getattr(args, name)
        if value is not None:
            cfg[name] = convert(name, value)
    return args, cfg


def main(argv):
    args, cfg = parse_arguments(argv)
    if args.print_folder:
        print(runtime_folder())
        return 0
    memory = bytearray(MEMORY_SIZE)
    if args.memory_file:
        with open(args.memory_file, 'rb') as f:
            image = f.read(MEMORY_SIZE)
        memory[:len(image)] = image
    if args.module_sources:
        module_memory_with_sources(memory, [n for n in args.module_sources.split(',') if n], cfg['module_type'])
    log = open(args.log, 'a', encoding='latin-1') if args.log else None

    def on_term(signum, frame):
        raise Stop()
    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)

    board = Board(cfg, memory, log, args.path_file, args.link, args.verbose)
    control = Control(board, args.control) if args.control else None
    try:
        board.plug()
        while True:
            now = time.monotonic()
            readers = []
            if board.master is not None:
                readers.append(board.master)
            if control:
                readers.append(control.server)
                readers.extend(control.clients)
            if args.exit_on_stdin_eof:
                readers.append(sys.stdin.fileno())
            board.stream_junk()
            wait = board.head_wait(now)
            # An answer that may go now waits for room on the pty, not for a
            # time-out of zero: that would spin while the reader is behind.
            writers = [board.master] if wait == 0 else []
            if wait == 0:
                wait = None
            timer = board.timer_wait(now)
            timeout = wait if timer is None else (timer if wait is None else min(wait, timer))
            readable, writable, _ = select.select(readers, writers, [], timeout)
            board.run_timers(time.monotonic())
            if args.exit_on_stdin_eof and sys.stdin.fileno() in readable:
                if not os.read(sys.stdin.fileno(), 4096):
                    break
            if board.master is not None and board.master in readable:
                board.receive()
            if board.master is not None and board.master in writable and board.out:
                board.flush_some()
            if control:
                if control.server in readable:
                    control.accept()
                for client in [c for c in readable if c in control.clients]:
                    control.serve(client)
    except (Stop, KeyboardInterrupt):
        pass
    finally:
        board.unplug()
        if control:
            control.close()
        if log:
            log.close()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
