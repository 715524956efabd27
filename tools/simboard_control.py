#!/usr/bin/python3
"""Sends requests to the simulated board's control socket (tools/simboard.py
--control) and prints each reply. Standard library only.

    /usr/bin/python3 tools/simboard_control.py [--control SOCK] REQUEST...
    /usr/bin/python3 tools/simboard_control.py [--control SOCK] < requests

Each REQUEST is one control line ("unplug", "fault silent on", ...; the list
is at the top of tools/simboard.py); without any, the lines of stdin are sent.
SOCK defaults to vn-board.ctl; a bare name lies in the simulator's runtime
folder ($XDG_RUNTIME_DIR, else /tmp/vn-sim-<uid>), as simboard.py puts it.

Exit status 0 when every reply is "OK ...", 1 when one is "ERR ..." or the
board cannot be reached (message on stderr), 2 on bad usage.
"""

import argparse
import socket
import sys

from simboard import in_runtime_folder


def main(argv):
    p = argparse.ArgumentParser(description="Sends requests to the simulated board's control socket.")
    p.add_argument('--control', default='vn-board.ctl', help='the control socket (default vn-board.ctl)')
    p.add_argument('--timeout', type=float, default=10.0, help='seconds to wait for each reply')
    p.add_argument('requests', nargs='*', help='control lines; stdin when none')
    args = p.parse_args(argv)
    path = in_runtime_folder(args.control)
    requests = args.requests or [line.rstrip('\n') for line in sys.stdin if line.strip()]

    failed = False
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            client.settimeout(args.timeout)
            client.connect(path)
            replies = client.makefile('r', encoding='utf-8', newline='\n')
            for request in requests:
                client.sendall((request.strip() + '\n').encode('utf-8'))
                reply = replies.readline()
                if not reply:
                    raise ConnectionError('the board closed the control socket')
                reply = reply.rstrip('\n')
                print(reply, flush=True)
                failed = failed or not (reply == 'OK' or reply.startswith('OK '))
    except (OSError, ConnectionError) as e:
        print('simboard_control: %s: %s' % (path, e), file=sys.stderr)
        return 1
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
