"""Link between a Python script and the Veltranova application.

The application listens on 127.0.0.1, port VELTRANOVA_INTERCOM_PORT (65357
when unset). Both sides exchange frames:

    magic 7B 38 02 03 2F E7, source id (1 byte), destination count n (1 byte),
    n destination ids (1 byte each), opcode (1 byte), payload length
    (2 bytes, little endian), payload

Party ids: 0 every script, 1 the application, 7 the colorimetry peer, 8 the
internal math engine. Multi-byte values are little endian; spectra travel as
32-bit floats.

A user script usually needs only Link:

    import internallink as il
    with il.Link() as link:
        x, y = link.capture()

The application's internal math engine runs serve_math(pipelines).
Standard library and numpy only.
"""

import os
import socket
import struct
import sys
import time
import traceback

MAGIC = bytes([0x7B, 0x38, 0x02, 0x03, 0x2F, 0xE7])
HEADER = 11  # magic, source, destination count, opcode, two length bytes
MAX_PAYLOAD = 65535
MAX_POINTS = 8191  # 8 bytes per point in one payload
DEFAULT_PORT = 65357

BROADCAST = 0
APPLICATION = 1
COLORIMETRY = 7
INTERNAL_MATH = 8

OP_SET_INTEGRATION_TIME = 1
OP_SET_GAIN = 2
OP_CAPTURE = 3
OP_ADC_CAPTURE = 5
OP_SOURCE_ON = 6
OP_SOURCE_OFF = 7
OP_SOURCE_PWM = 8
OP_CAPTURE_DATA = 9
OP_ADC_DATA = 11
OP_DEVICE_VALUES = 12
OP_READ_DEVICE_VALUES = 13
OP_WRITE_DEVICE_VALUES = 14
OP_SOURCE_DAC = 15
OP_SOURCE_DAC_PWM = 16
OP_PIPE_MATH_SPECTRUM = 17
OP_PIPE_MATH_ANSWER = 18
OP_DARK_CAPTURE = 19
OP_REFERENCE_CAPTURE = 20
OP_COLO_RESULT = 21
OP_COLO_ANSWER = 22

# Device-value types and their widths in a values block (5: the key's length).
TYPE_UINT8, TYPE_UINT16, TYPE_UINT32, TYPE_FLOAT, TYPE_BYTES = 1, 2, 3, 4, 5
_TYPE_FORMAT = {TYPE_UINT8: '<B', TYPE_UINT16: '<H', TYPE_UINT32: '<I', TYPE_FLOAT: '<f'}


class LinkError(Exception):
    """The connection failed, closed or timed out, or a payload was malformed."""


class Packet:
    __slots__ = ('source', 'destinations', 'opcode', 'payload')

    def __init__(self, source, destinations, opcode, payload=b''):
        self.source = source
        self.destinations = list(destinations)
        self.opcode = opcode
        self.payload = bytes(payload)

    def is_for(self, party):
        return party in self.destinations or BROADCAST in self.destinations

    def __repr__(self):
        return 'Packet(source=%d, destinations=%r, opcode=%d, %d payload bytes)' % (
            self.source, self.destinations, self.opcode, len(self.payload))


# ---------------------------------------------------------------- frames

def encode_frame(packet):
    if len(packet.destinations) > 32:
        raise ValueError('at most 32 destinations')
    if len(packet.payload) > MAX_PAYLOAD:
        raise ValueError('payload of %d bytes does not fit a frame' % len(packet.payload))
    return (MAGIC + bytes([packet.source & 0xFF, len(packet.destinations)])
            + bytes(d & 0xFF for d in packet.destinations)
            + bytes([packet.opcode & 0xFF]) + struct.pack('<H', len(packet.payload))
            + packet.payload)


class FrameReader:
    """Cuts a byte stream, received in chunks of any size, into packets.

    Bytes before a magic are dropped; a header that cannot be a frame (more
    than 32 destinations) is skipped by one byte, so the reader finds the next
    magic again.
    """

    def __init__(self):
        self.buffer = bytearray()

    def feed(self, data):
        self.buffer += data
        packets = []
        while True:
            start = self.buffer.find(MAGIC)
            if start < 0:
                # Keep a tail that may be the start of a magic.
                keep = len(MAGIC) - 1
                if len(self.buffer) > keep:
                    del self.buffer[:len(self.buffer) - keep]
                break
            del self.buffer[:start]
            if len(self.buffer) < 8:
                break
            n = self.buffer[7]
            if n > 32:
                del self.buffer[:1]
                continue
            if len(self.buffer) < HEADER + n:
                break
            length = self.buffer[9 + n] | (self.buffer[10 + n] << 8)
            if len(self.buffer) < HEADER + n + length:
                break
            packets.append(Packet(self.buffer[6], self.buffer[8:8 + n], self.buffer[8 + n],
                                  self.buffer[HEADER + n:HEADER + n + length]))
            del self.buffer[:HEADER + n + length]
        return packets


# ---------------------------------------------------------------- payloads

def _name_field(name):
    data = name.encode('utf-8')
    return struct.pack('<H', len(data)) + data


def _read_name(payload, offset=0):
    if len(payload) < offset + 2:
        raise LinkError('payload too short for a name')
    n = struct.unpack_from('<H', payload, offset)[0]
    if len(payload) < offset + 2 + n:
        raise LinkError('name of %d bytes runs past the payload' % n)
    return payload[offset + 2:offset + 2 + n].decode('utf-8', 'replace'), offset + 2 + n


def _spectrum_field(x, y):
    x = [float(v) for v in x]
    y = [float(v) for v in y]
    if len(x) != len(y):
        raise ValueError('x has %d values, y %d' % (len(x), len(y)))
    if len(x) > MAX_POINTS:
        raise ValueError('%d points, at most %d fit in one packet' % (len(x), MAX_POINTS))
    n = len(x)
    return struct.pack('<BHB', 2, n, 4) + struct.pack('<%df' % n, *x) + struct.pack('<%df' % n, *y)


def _read_spectrum(payload, offset=0):
    if len(payload) < offset + 4:
        raise LinkError('payload too short for a spectrum header')
    _arrays, count, width = struct.unpack_from('<BHB', payload, offset)
    offset += 4
    if width != 4 or len(payload) < offset + 8 * count:
        raise LinkError('spectrum of %d points (width %d) runs past the payload' % (count, width))
    x = list(struct.unpack_from('<%df' % count, payload, offset))
    y = list(struct.unpack_from('<%df' % count, payload, offset + 4 * count))
    return x, y


def encode_float(value):                      # opcodes 1 and 2
    return struct.pack('<f', float(value))


def decode_float(payload):                    # opcodes 1 and 2
    if len(payload) < 4:
        raise LinkError('payload too short for a float')
    return struct.unpack_from('<f', payload)[0]


def encode_source(source=None):               # opcodes 3, 20 (optional) and 6, 7
    return b'' if source is None else bytes([source & 0xFF])


def decode_source(payload):                   # opcodes 3, 20 (None: no source) and 6, 7
    return payload[0] if payload else None


def encode_source_pwm(source, pwm):           # opcode 8
    return bytes([source & 0xFF, pwm & 0xFF])


def encode_source_dac(source, dac):           # opcode 15
    return bytes([source & 0xFF, dac & 0xFF])


def encode_source_dac_pwm(source, pwm, dac):  # opcode 16
    return bytes([source & 0xFF, pwm & 0xFF, dac & 0xFF])


def decode_source_bytes(payload, count):      # opcodes 8 and 15 (2 bytes), 16 (3 bytes)
    if len(payload) < count:
        raise LinkError('payload of %d bytes, %d needed' % (len(payload), count))
    return tuple(payload[:count])


def encode_capture_data(x, y):                # opcode 9
    return _spectrum_field(x, y)


def decode_capture_data(payload):             # opcode 9
    return _read_spectrum(payload)


def encode_adc_data(values):                  # opcode 11
    values = [float(v) for v in values]
    return bytes([len(values), 4]) + struct.pack('<%df' % len(values), *values)


def decode_adc_data(payload):                 # opcode 11
    if len(payload) < 2 or len(payload) < 2 + payload[0] * payload[1] or payload[1] != 4:
        raise LinkError('malformed ADC payload')
    return list(struct.unpack_from('<%df' % payload[0], payload, 2))


def encode_read_device_values(keys):          # opcode 13
    return bytes([len(keys)]) + b''.join(struct.pack('<I', k) for k in keys)


def decode_read_device_values(payload):       # opcode 13
    if not payload or len(payload) < 1 + 4 * payload[0]:
        raise LinkError('malformed read request')
    return list(struct.unpack_from('<%dI' % payload[0], payload, 1))


def _value_bytes(vtype, length, value):
    if vtype == TYPE_BYTES:
        data = bytes(value)[:length]
        return data + bytes(length - len(data))
    return struct.pack(_TYPE_FORMAT[vtype], value)


def encode_device_values(values):             # opcodes 12 and 14
    """values: list of (key, type, length, value)."""
    out = bytes([len(values)])
    out += b''.join(struct.pack('<I', k) for k, _t, _l, _v in values)
    out += bytes(t for _k, t, _l, _v in values)
    out += b''.join(struct.pack('<I', l) for _k, _t, l, _v in values)
    out += b''.join(_value_bytes(t, l, v) for _k, t, l, v in values)
    return out


def decode_device_values(payload):            # opcodes 12 and 14
    if not payload:
        raise LinkError('empty device-value payload')
    nb = payload[0]
    if len(payload) < 1 + 9 * nb:
        raise LinkError('device-value header runs past the payload')
    keys = struct.unpack_from('<%dI' % nb, payload, 1)
    types = payload[1 + 4 * nb:1 + 5 * nb]
    lengths = struct.unpack_from('<%dI' % nb, payload, 1 + 5 * nb)
    offset = 1 + 9 * nb
    result = []
    for key, vtype, length in zip(keys, types, lengths):
        fmt = _TYPE_FORMAT.get(vtype)
        width = struct.calcsize(fmt) if fmt else (length if vtype == TYPE_BYTES else 0)
        if len(payload) < offset + width:
            raise LinkError('value of key %d runs past the payload' % key)
        raw = payload[offset:offset + width]
        result.append((key, vtype, length, struct.unpack(fmt, raw)[0] if fmt else raw))
        offset += width
    return result


def encode_pipe_math(name, x, y):             # opcodes 17 and 18
    return _name_field(name) + _spectrum_field(x, y)


def decode_pipe_math(payload):                # opcodes 17 and 18
    name, offset = _read_name(payload)
    x, y = _read_spectrum(payload, offset)
    return name, x, y


def encode_colo_result(name, values):         # opcode 21
    values = [float(v) for v in values]
    return _name_field(name) + struct.pack('<H', len(values)) + struct.pack('<%df' % len(values), *values)


def decode_colo_result(payload):              # opcode 21
    name, offset = _read_name(payload)
    if len(payload) < offset + 2:
        raise LinkError('colorimetry result without a count')
    count = struct.unpack_from('<H', payload, offset)[0]
    if len(payload) < offset + 2 + 4 * count:
        raise LinkError('colorimetry values run past the payload')
    return name, list(struct.unpack_from('<%df' % count, payload, offset + 2))


def encode_colo_answer(name, x, y, illuminant=4, degree=2):  # opcode 22
    return _name_field(name) + bytes([illuminant & 0xFF, degree & 0xFF]) + _spectrum_field(x, y)


def decode_colo_answer(payload):              # opcode 22
    name, offset = _read_name(payload)
    if len(payload) < offset + 2:
        raise LinkError('colorimetry answer without illuminant and observer')
    x, y = _read_spectrum(payload, offset + 2)
    return name, payload[offset], payload[offset + 1], x, y


# ---------------------------------------------------------------- owner check

# The kernel's socket tables; a test points this at a fixture.
SOCKET_TABLES = ('/proc/net/tcp', '/proc/net/tcp6')

# The local addresses a connection to 127.0.0.1 may reach, in the kernel's
# order of preference: loopback before any address.
_LISTENER_ADDRESSES = (bytes([127, 0, 0, 1]), bytes(10) + b'\xff\xff' + bytes([127, 0, 0, 1]), bytes(4), bytes(16))


def _table_address(field):
    """(address bytes, port) of a table field such as 0100007F:FF4D; None when malformed."""
    hex_address, _, hex_port = field.partition(':')
    if len(hex_address) not in (8, 32) or len(hex_port) != 4:
        return None
    try:
        # Each 32-bit word is printed as a native-order integer.
        address = b''.join(struct.pack('=I', int(hex_address[i:i + 8], 16)) for i in range(0, len(hex_address), 8))
        return address, int(hex_port, 16)
    except ValueError:
        return None


def listener_owner(table, port):
    """The uid of the socket listening on `port` that a connection to 127.0.0.1
    reaches, from the text of a kernel socket table; None when none listens."""
    listeners = {}
    for line in table.splitlines():
        fields = line.split()
        # Only a socket in the listening state (0A) takes connections; one
        # bound to the port but closed or connecting is not the listener.
        if len(fields) < 8 or not fields[7].isdigit() or fields[3].upper() != '0A':
            continue
        local, remote = _table_address(fields[1]), _table_address(fields[2])
        if local is None or remote is None or local[1] != port or remote[1] != 0 or any(remote[0]):
            continue
        listeners.setdefault(local[0], int(fields[7]))
    for address in _LISTENER_ADDRESSES:
        if address in listeners:
            return listeners[address]
    return None


def require_own_listener(port):
    """Raises LinkError unless the socket listening on 127.0.0.1:`port` is this
    user's: another local user may have taken the port before the application."""
    tables, readable = '', False
    for path in SOCKET_TABLES:
        try:
            with open(path) as f:
                tables += f.read()
            readable = True
        except OSError:
            pass
    if not readable:
        return  # no kernel tables on this system: nothing to check
    owner = listener_owner(tables, port)
    if owner == os.getuid():
        return
    held = 'nobody' if owner is None else 'another user (uid %d)' % owner
    raise LinkError('port %d on 127.0.0.1 is held by %s, not by the application: refusing to talk to it. '
                    'Start the application with VELTRANOVA_INTERCOM_PORT set to a free port, and this script '
                    'with the same.' % (port, held))


# ---------------------------------------------------------------- client

def default_port():
    try:
        return int(os.environ.get('VELTRANOVA_INTERCOM_PORT', DEFAULT_PORT))
    except ValueError:
        return DEFAULT_PORT


class Link:
    """One connection to the application, acting as party `party_id`."""

    def __init__(self, party_id=BROADCAST, host='127.0.0.1', port=None, timeout=10.0):
        self.party_id = party_id
        self.timeout = timeout
        self.reader = FrameReader()
        self.pending = []
        # Capture requests sent, acknowledged and answered so far.
        self.asked = self.acknowledged = self.answered = 0
        port = port or default_port()
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection((host, port), timeout=timeout)
                # Each frame goes out at once. Held back until the one before
                # is acknowledged (some 40 ms on loopback), a script's gain
                # and capture request would leave time for another script's
                # exposure to come between its own exposure and its capture.
                self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                break
            except OSError as error:
                if time.monotonic() > deadline:
                    raise LinkError('cannot connect to the application: %s' % error)
                time.sleep(0.1)
        try:
            require_own_listener(port)
        except LinkError:
            self.sock.close()
            raise

    # How long close() waits for the application to close its side.
    CLOSE_WAIT = 5.0

    def close(self):
        """Closes once the application has taken what was sent.

        The application judges a connection by its peer socket when it first
        looks at it; a socket already closed is a remnant no process holds,
        and the connection with what it carried would be refused. So this
        side stops sending, keeps its socket until the application closes
        its own (or CLOSE_WAIT passes), then closes.
        """
        try:
            self.sock.shutdown(socket.SHUT_WR)
            deadline = time.monotonic() + self.CLOSE_WAIT
            while True:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                self.sock.settimeout(remaining)
                if not self.sock.recv(65536):
                    break
        except OSError:
            pass  # already reset or timed out: nothing more to wait for
        finally:
            self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, opcode, payload=b'', destinations=(APPLICATION,)):
        self.sock.sendall(encode_frame(Packet(self.party_id, destinations, opcode, payload)))

    def receive(self, timeout=None):
        """The next packet; None when none came in time (timeout None: wait)."""
        if self.pending:
            return self.pending.pop(0)
        deadline = None if timeout is None else time.monotonic() + timeout
        while not self.pending:
            remaining = None if deadline is None else deadline - time.monotonic()
            if remaining is not None and remaining <= 0:
                return None
            self.sock.settimeout(remaining)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise LinkError('the application closed the link')
            self.pending += self.reader.feed(data)
        return self.pending.pop(0)

    def wait_for(self, opcode, timeout=None):
        """The next packet of that opcode addressed to this party; others are dropped."""
        timeout = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            packet = self.receive(max(0.0, deadline - time.monotonic()))
            if packet is None:
                raise LinkError('no packet with opcode %d within %.1f s' % (opcode, timeout))
            if packet.opcode == opcode and packet.is_for(self.party_id):
                return packet

    # The application's remote control.
    def capture(self, source=None, timeout=None):
        """Asks for a capture (source: 1-based number) and returns (x, y), the
        answer to this request: a capture taken after it was asked.

        The application acknowledges each request (opcode 3 from the
        application) and sends the answers in the order asked, and nothing
        else between the two. Captures that come otherwise (the user's, live
        view's) are news, not this request's answer, and are passed over. A
        request that ends without a capture closes the link (LinkError)."""
        timeout = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        self.send(OP_CAPTURE, encode_source(source))
        self.asked += 1
        mine = self.asked
        while True:
            packet = self.receive(max(0.0, deadline - time.monotonic()))
            if packet is None:
                raise LinkError('no capture within %.1f s' % timeout)
            if packet.source != APPLICATION:
                continue
            if packet.opcode == OP_CAPTURE:
                self.acknowledged += 1
            elif packet.opcode == OP_CAPTURE_DATA and self.answered < self.acknowledged:
                # An answer, maybe to an earlier request given up on.
                self.answered += 1
                if self.answered == mine:
                    return decode_capture_data(packet.payload)

    def dark(self):
        self.send(OP_DARK_CAPTURE)

    def reference(self, source=None):
        self.send(OP_REFERENCE_CAPTURE, encode_source(source))

    def set_exposure(self, milliseconds):
        self.send(OP_SET_INTEGRATION_TIME, encode_float(milliseconds))

    def set_gain(self, value):
        self.send(OP_SET_GAIN, encode_float(value))

    def source_on(self, source):
        self.send(OP_SOURCE_ON, encode_source(source))

    def source_off(self, source):
        self.send(OP_SOURCE_OFF, encode_source(source))

    def read_adc(self, timeout=None):
        self.send(OP_ADC_CAPTURE)
        return decode_adc_data(self.wait_for(OP_ADC_DATA, timeout).payload)

    def read_device_values(self, keys, timeout=None):
        self.send(OP_READ_DEVICE_VALUES, encode_read_device_values(keys))
        return decode_device_values(self.wait_for(OP_DEVICE_VALUES, timeout).payload)


# ---------------------------------------------------------------- math engine

def serve_math(pipelines, link=None):
    """The internal math engine's loop: every opcode 17 addressed to party 8
    runs the pipeline of that name on (x, y) and answers opcode 18 with the
    same name to the application. A failing pipeline prints its trace and the
    engine goes on. Returns when the application closes the link."""
    # Silent while all goes well: what the engine prints is shown to the
    # user when it ends.
    link = link or Link(INTERNAL_MATH)
    while True:
        try:
            packet = link.receive()
        except LinkError:
            return 0
        if packet.opcode != OP_PIPE_MATH_SPECTRUM or INTERNAL_MATH not in packet.destinations:
            continue
        try:
            name, x, y = decode_pipe_math(packet.payload)
            pipeline = pipelines.get(name)
            if pipeline is None:
                print('no pipeline named %r' % name)
                continue
            out_x, out_y = pipeline(x, y)
            link.send(OP_PIPE_MATH_ANSWER, encode_pipe_math(name, list(out_x), list(out_y)),
                      destinations=(APPLICATION,))
        except Exception:
            traceback.print_exc(file=sys.stdout)
