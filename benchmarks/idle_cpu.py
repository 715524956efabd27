#!/usr/bin/python3
"""Processor time of the idle program, in % of one core.

Starts the program against the simulated board (tools/simboard.py on a
pseudo-terminal, VELTRANOVA_PORT pointing at it), waits until the board has
received the handshake's last request (GADV) and the program has settled,
then samples the user and system time of the program (all its threads, from
/proc/PID/stat) over a window of SECONDS (default 30).

The same is measured headless (QT_QPA_PLATFORM=offscreen) and with a window
under a private Xvfb when Xvfb is installed, each with the board connected
and without a board: no VELTRANOVA_PORT (the program looks for the board's
USB id in sysfs, as on a machine without one plugged in), and VELTRANOVA_PORT
naming a link not made yet (as the simulated board's before it is plugged).
Prints one line per case with the machine's load average.

    benchmarks/idle_cpu.py build/bin/veltranova [seconds] [runs]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from startup_time import cpu_ms, end

HERE = os.path.dirname(os.path.abspath(__file__))
SIMBOARD = os.path.join(HERE, '..', 'tools', 'simboard.py')
PYTHON = '/usr/bin/python3'
SETTLE_S = 3.0  # after GADV: the answer's dispatch and the window's first paints
# Without a board nothing marks the end of the start-up, which takes several
# seconds at load (with a board, GADV comes after it).
NO_BOARD_SETTLE_S = 10.0
CONNECT_TIMEOUT_S = 60.0


def wait_for_line(path, word, process, timeout_s):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            with open(path, encoding='latin-1') as log:
                if any(line.rstrip('\n') == word for line in log):
                    return True
        except FileNotFoundError:
            pass
        time.sleep(0.1)
    return False


class Board:
    def __init__(self, workdir):
        self.log = os.path.join(workdir, 'board.log')
        self.link = os.path.join(workdir, 'board.tty')
        if os.path.exists(self.log):  # a former run's GADV
            os.remove(self.log)
        self.process = subprocess.Popen([PYTHON, SIMBOARD, '--log', self.log, '--link', self.link,
                                         '--exit-on-stdin-eof'],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.process.stdout.readline()  # the slave path: the link exists now

    def stop(self):
        end(self.process)


def measure(program, env, seconds, board):
    app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if board and not wait_for_line(board.log, 'GADV', app, CONNECT_TIMEOUT_S):
            return None
        time.sleep(SETTLE_S if board else NO_BOARD_SETTLE_S)
        cpu0, t0 = cpu_ms(app.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = cpu_ms(app.pid), time.monotonic()
        if app.poll() is not None:
            return None
        return 0.1 * (cpu1 - cpu0) / (t1 - t0)
    finally:
        end(app)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    workdir = tempfile.mkdtemp(prefix='idle-cpu-')
    base = {k: v for k, v in os.environ.items() if k not in ('VELTRANOVA_PORT', 'DISPLAY')}
    base.update(HOME=workdir, XDG_CONFIG_HOME=workdir, XDG_DATA_HOME=workdir)
    displays = [('headless', dict(QT_QPA_PLATFORM='offscreen'))]
    xvfb = None
    if shutil.which('Xvfb'):
        display = ':%d' % (90 + os.getpid() % 500)
        xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        displays.append(('window (Xvfb)', dict(QT_QPA_PLATFORM='xcb', DISPLAY=display)))
    try:
        cases = [('board connected', True, None), ('no board', False, None),
                 ('no board, port named', False, os.path.join(workdir, 'absent', 'board.tty'))]
        for name, display_env in displays:
            for board_case, with_board, named_port in cases:
                for run in range(runs):
                    board = Board(workdir) if with_board else None
                    env = dict(base, **display_env)
                    if board:
                        env['VELTRANOVA_PORT'] = board.link
                    elif named_port:
                        os.makedirs(os.path.dirname(named_port), exist_ok=True)
                        env['VELTRANOVA_PORT'] = named_port
                    try:
                        result = measure(program, env, seconds, board)
                    finally:
                        if board:
                            board.stop()
                    case = '%s, %s' % (name, board_case)
                    load = '%.2f %.2f %.2f' % os.getloadavg()
                    if result is None:
                        print('%-42s run %d: failed (no connection or the program ended)' % (case, run + 1))
                    else:
                        print('%-42s run %d: %5.2f %% of a core  (load %s)' % (case, run + 1, result, load),
                              flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == '__main__':
    main()
