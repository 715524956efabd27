#!/usr/bin/python3
"""Minimal script client of the application's intercom link, for tests.

Frames and parses intercom packets on its own (standard library only), so a
test that uses it checks the bytes on the wire, not the application's packet
code against itself.

    /usr/bin/python3 tools/intercom_client.py [--port P] [--timeout S]
        [--source-id ID] [--listen-ms MS] COMMAND [ARG]

Commands (each over one fresh connection; one JSON object on stdout):
    capture [SOURCE]     opcode 3 (SOURCE: 1-based source number byte), then
                         waits for the next opcode 9: {"x": [...], "y": [...]}
    set-exposure MS      opcode 1 with MS as a float
    dark                 opcode 19
    reference [SOURCE]   opcode 20
    source-on N          opcode 6 with the 1-based source number byte
    source-off N         opcode 7 with the 1-based source number byte
    bench N              sends nothing; waits for N opcode-9 packets and
                         reports when the last byte of each arrived:
                         {"count": N, "points": n, "arrivals_ns": [...]}
                         (time.monotonic_ns, i.e. CLOCK_MONOTONIC)
    colour               reads {"name", "illuminant", "degree", "x", "y"} as
                         JSON from stdin and sends it as opcode 22 (the
                         colorimetry peer's request), then waits for the first
                         opcode 21 (until --timeout, or --listen-ms when
                         given): {"answers": [{"source", "destinations",
                         "name", "count", "values": [...]}]}, empty when none
                         came
    loop N               N single captures back to back: opcode 3, wait for
                         the opcode 9, repeat; reports as bench does, plus
                         how many different spectra came and the first:
                         {"count": N, "points": n, "arrivals_ns": [...],
                          "distinct": d, "y": [...]}
The sending commands other than capture keep reading for --listen-ms after
sending and report the captures that came meanwhile: {"received": k}. They
then wait, up to --timeout, for the application's echo of a last packet: a
connection closed before the application has looked at it is refused.

Exit status 0 on success, 1 on a connection failure or time-out (message on
stderr), 2 on bad usage. The port defaults to VELTRANOVA_INTERCOM_PORT, else
65357.
"""

import argparse
import json
import os
import socket
import struct
import sys
import time

# The owner check of the scripts' own link module.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'resources', 'runtime',
                                'utils', 'python', 'internal'))
import internallink  # noqa: E402

MAGIC = bytes([0x7B, 0x38, 0x02, 0x03, 0x2F, 0xE7])
HEADER = 11  # magic, source id, destination count, opcode, 2 length bytes
APPLICATION = 1
OP_SET_INTEGRATION_TIME = 1
OP_CAPTURE = 3
OP_SOURCE_ON = 6
OP_SOURCE_OFF = 7
OP_CAPTURE_DATA = 9
OP_DARK_CAPTURE = 19
OP_REFERENCE_CAPTURE = 20
OP_COLO_RESULT = 21
OP_COLO_REQUEST = 22
# For the colorimetry party, which the application forwards to every script
# (the sender too) and handles itself no further: its echo tells that all
# that was sent before has been handled.
COLORIMETRY = 7
OP_SYNC = 0xF0
SYNC_SOURCE = 0xFF


class ClientError(Exception):
    pass


def frame(source, destinations, opcode, payload=b''):
    """One intercom frame: ids and opcode are one byte each, length LE."""
    return (MAGIC + bytes([source & 0xFF, len(destinations)])
            + bytes(d & 0xFF for d in destinations)
            + bytes([opcode & 0xFF]) + struct.pack('<H', len(payload)) + payload)


class FrameReader:
    """Cuts a byte stream into packets; bytes before a magic are dropped."""

    def __init__(self):
        self.buffer = bytearray()

    def feed(self, data):
        self.buffer += data
        packets = []
        while True:
            start = self.buffer.find(MAGIC)
            if start < 0:
                break
            del self.buffer[:start]
            if len(self.buffer) < 8:
                break
            n = self.buffer[7]
            if len(self.buffer) < n + HEADER:
                break
            length = self.buffer[9 + n] | (self.buffer[10 + n] << 8)
            if len(self.buffer) < n + HEADER + length:
                break
            packets.append({
                'source': self.buffer[6],
                'destinations': list(self.buffer[8:8 + n]),
                'opcode': self.buffer[8 + n],
                'payload': bytes(self.buffer[HEADER + n:HEADER + n + length]),
            })
            del self.buffer[:n + HEADER + length]
        return packets


def decode_capture(payload):
    """Opcode 9: array count 2, 2-byte point count, width 4, floats x then y."""
    if len(payload) < 4:
        raise ClientError('capture payload of %d bytes' % len(payload))
    arrays, count, width = payload[0], struct.unpack_from('<H', payload, 1)[0], payload[3]
    if arrays != 2 or width != 4 or len(payload) != 4 + 8 * count:
        raise ClientError('capture payload: arrays %d, count %d, width %d, %d bytes'
                          % (arrays, count, width, len(payload)))
    x = struct.unpack_from('<%df' % count, payload, 4)
    y = struct.unpack_from('<%df' % count, payload, 4 + 4 * count)
    return list(x), list(y)


def name_field(name):
    data = name.encode('utf-8')
    return struct.pack('<H', len(data)) + data


def colour_request_payload(request):
    """Opcode 22: name, illuminant byte, observer byte, array count 2,
    2-byte point count, width 4, the x floats, then the y floats."""
    x, y = request['x'], request['y']
    return (name_field(request['name']) + bytes([int(request['illuminant']) & 0xFF, int(request['degree']) & 0xFF])
            + bytes([2]) + struct.pack('<H', len(x)) + bytes([4])
            + struct.pack('<%df' % len(x), *x) + struct.pack('<%df' % len(y), *y))


def decode_colour_result(payload):
    """Opcode 21: name, 2-byte value count, the values as floats."""
    if len(payload) < 2:
        raise ClientError('colour result of %d bytes' % len(payload))
    n = struct.unpack_from('<H', payload, 0)[0]
    if len(payload) < 4 + n:
        raise ClientError('colour result: name of %d bytes in %d' % (n, len(payload)))
    name = payload[2:2 + n].decode('utf-8', 'replace')
    count = struct.unpack_from('<H', payload, 2 + n)[0]
    if len(payload) != 4 + n + 4 * count:
        raise ClientError('colour result: %d values in %d bytes' % (count, len(payload)))
    return name, count, list(struct.unpack_from('<%df' % count, payload, 4 + n))


class Client:
    def __init__(self, host, port, timeout, source_id):
        self.source_id = source_id
        self.reader = FrameReader()
        self.pending = []
        try:
            self.sock = socket.create_connection((host, port), timeout=timeout)
        except OSError as e:
            raise ClientError('cannot connect to %s:%d: %s' % (host, port, e))
        try:
            internallink.require_own_listener(port)
        except internallink.LinkError as e:
            self.sock.close()
            raise ClientError(str(e))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def send(self, opcode, payload=b''):
        self.sock.sendall(frame(self.source_id, [APPLICATION], opcode, payload))

    def next_packet(self, deadline):
        """The next packet and the monotonic time its last byte arrived;
        None once the deadline has passed."""
        while not self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(1 << 16)
            except socket.timeout:
                return None
            arrived = time.monotonic_ns()
            if not data:
                raise ClientError('the application closed the connection')
            self.pending += [(p, arrived) for p in self.reader.feed(data)]
        return self.pending.pop(0)

    def next_capture(self, deadline):
        while True:
            item = self.next_packet(deadline)
            if item is None or item[0]['opcode'] == OP_CAPTURE_DATA:
                return item

    def sync(self, deadline):
        """Returns once the application has handled everything sent before:
        it judges a connection once, while it stands, and refuses one whose
        sender has already closed it."""
        token = os.urandom(8)
        self.sock.sendall(frame(SYNC_SOURCE, [COLORIMETRY], OP_SYNC, token))
        while True:
            item = self.next_packet(deadline)
            if item is None:
                raise ClientError('the application did not echo within the time-out')
            if item[0]['opcode'] == OP_SYNC and bytes(item[0]['payload']) == token:
                return

    def close(self):
        self.sock.close()


def source_payload(value):
    return b'' if value is None else bytes([int(value) & 0xFF])


def run(args):
    client = Client(args.host, args.port, args.timeout, args.source_id)
    try:
        deadline = time.monotonic() + args.timeout
        if args.command == 'capture':
            client.send(OP_CAPTURE, source_payload(args.arg))
            item = client.next_capture(deadline)
            if item is None:
                raise ClientError('no capture within %g s' % args.timeout)
            x, y = decode_capture(item[0]['payload'])
            return {'x': x, 'y': y}
        if args.command == 'bench':
            wanted = int(args.arg)
            arrivals, points = [], 0
            while len(arrivals) < wanted:
                item = client.next_capture(deadline)
                if item is None:
                    raise ClientError('%d of %d captures within %g s' % (len(arrivals), wanted, args.timeout))
                points = item[0]['payload'][1] | (item[0]['payload'][2] << 8)
                arrivals.append(item[1])
            return {'count': wanted, 'points': points, 'arrivals_ns': arrivals}
        if args.command == 'colour':
            client.send(OP_COLO_REQUEST, colour_request_payload(json.load(sys.stdin)))
            if args.listen_ms:
                deadline = time.monotonic() + args.listen_ms / 1000.0
            while True:
                item = client.next_packet(deadline)
                if item is None:
                    return {'answers': []}
                packet = item[0]
                if packet['opcode'] == OP_COLO_RESULT:
                    name, count, values = decode_colour_result(packet['payload'])
                    return {'answers': [{'source': packet['source'], 'destinations': packet['destinations'],
                                         'name': name, 'count': count, 'values': values}]}
        if args.command == 'loop':
            wanted = int(args.arg)
            arrivals, spectra, first = [], set(), None
            while len(arrivals) < wanted:
                client.send(OP_CAPTURE)
                item = client.next_capture(deadline)
                if item is None:
                    raise ClientError('%d of %d captures within %g s' % (len(arrivals), wanted, args.timeout))
                y = decode_capture(item[0]['payload'])[1]
                spectra.add(tuple(y))
                first = y if first is None else first
                arrivals.append(item[1])
            return {'count': wanted, 'points': len(first), 'arrivals_ns': arrivals,
                    'distinct': len(spectra), 'y': first}
        if args.command == 'set-exposure':
            client.send(OP_SET_INTEGRATION_TIME, struct.pack('<f', float(args.arg)))
        elif args.command == 'dark':
            client.send(OP_DARK_CAPTURE)
        elif args.command == 'reference':
            client.send(OP_REFERENCE_CAPTURE, source_payload(args.arg))
        elif args.command in ('source-on', 'source-off'):
            client.send(OP_SOURCE_ON if args.command == 'source-on' else OP_SOURCE_OFF, source_payload(args.arg))
        listen_until = time.monotonic() + args.listen_ms / 1000.0
        received = 0
        while client.next_capture(listen_until) is not None:
            received += 1
        client.sync(time.monotonic() + args.timeout)
        return {'received': received}
    finally:
        client.close()


def parse_arguments(argv):
    p = argparse.ArgumentParser(description='Test client of the intercom link.')
    p.add_argument('--host', default='127.0.0.1')
    p.add_argument('--port', type=int, default=int(os.environ.get('VELTRANOVA_INTERCOM_PORT') or 65357))
    p.add_argument('--timeout', type=float, default=10.0, help='seconds to wait for answers')
    p.add_argument('--source-id', type=int, default=2, help='party id of this script')
    p.add_argument('--listen-ms', type=int, default=0,
                   help='after sending, keep counting captures for this long')
    p.add_argument('command', choices=['capture', 'set-exposure', 'dark', 'reference', 'bench', 'colour', 'loop',
                                        'source-on', 'source-off'])
    p.add_argument('arg', nargs='?')
    args = p.parse_args(argv)
    if args.command in ('set-exposure', 'bench', 'loop', 'source-on', 'source-off') and args.arg is None:
        p.error('%s needs a value' % args.command)
    return args


def main(argv):
    args = parse_arguments(argv)
    try:
        result = run(args)
    except ClientError as e:
        print('intercom_client: %s' % e, file=sys.stderr)
        return 1
    json.dump(result, sys.stdout)
    sys.stdout.write('\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
