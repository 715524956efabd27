"""The link module that scripts and the math engine use: frames and payloads."""

import fcntl
import os
import socket
import struct
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.environ['VN_LINK_MODULE_DIR'])
import internallink as il  # noqa: E402


def frame(opcode, payload=b'', source=1, destinations=(8,)):
    return il.encode_frame(il.Packet(source, destinations, opcode, payload))


class FrameReaderTest(unittest.TestCase):
    def test_frames_in_chunks_of_any_size(self):
        stream = frame(17, il.encode_pipe_math('p1', [1, 2], [3, 4])) + frame(9, b'xyz', destinations=(0, 8))
        for size in (1, 2, 7, len(stream)):
            reader = il.FrameReader()
            packets = []
            for i in range(0, len(stream), size):
                packets += reader.feed(stream[i:i + size])
            self.assertEqual([(p.opcode, p.destinations) for p in packets], [(17, [8]), (9, [0, 8])])
            self.assertEqual(il.decode_pipe_math(packets[0].payload), ('p1', [1.0, 2.0], [3.0, 4.0]))

    def test_resynchronises_on_the_next_magic(self):
        bad_header = il.MAGIC + bytes([1, 200]) + b'\0' * 10  # 200 destinations cannot be
        packets = il.FrameReader().feed(b'noise' + il.MAGIC[:3] + bad_header + frame(19))
        self.assertEqual([p.opcode for p in packets], [19])

    def test_keeps_a_magic_split_between_reads(self):
        reader = il.FrameReader()
        data = b'garbage' * 100 + frame(3, b'\x02')
        self.assertEqual(reader.feed(data[:-12]), [])
        self.assertLessEqual(len(reader.buffer), 16)
        self.assertEqual([p.payload for p in reader.feed(data[-12:])], [b'\x02'])


class PayloadTest(unittest.TestCase):
    def test_capture_layout(self):
        payload = il.encode_capture_data([500.0], [1.5])
        self.assertEqual(payload, bytes([2, 1, 0, 4]) + struct.pack('<ff', 500.0, 1.5))
        self.assertEqual(il.decode_capture_data(payload), ([500.0], [1.5]))

    def test_round_trips(self):
        self.assertAlmostEqual(il.decode_float(il.encode_float(12.5)), 12.5)
        self.assertEqual(il.decode_source(il.encode_source(3)), 3)
        self.assertIsNone(il.decode_source(il.encode_source()))
        self.assertEqual(il.decode_source_bytes(il.encode_source_dac_pwm(1, 50, 200), 3), (1, 50, 200))
        self.assertEqual(il.decode_adc_data(il.encode_adc_data([1, 2, 3, 4])), [1.0, 2.0, 3.0, 4.0])
        self.assertEqual(il.decode_read_device_values(il.encode_read_device_values([7, 9])), [7, 9])
        values = [(1, il.TYPE_UINT8, 1, 5), (2, il.TYPE_FLOAT, 4, 0.5), (3, il.TYPE_BYTES, 3, b'ab\0')]
        self.assertEqual(il.decode_device_values(il.encode_device_values(values)), values)
        self.assertEqual(il.decode_colo_result(il.encode_colo_result('s', [1.0] * 36)), ('s', [1.0] * 36))
        self.assertEqual(il.decode_colo_answer(il.encode_colo_answer('s', [1], [2], 3, 10)), ('s', 3, 10, [1.0], [2.0]))

    def test_truncated_payloads_are_refused(self):
        payload = il.encode_pipe_math('pipe', [1, 2, 3], [4, 5, 6])
        for cut in (1, 5, len(payload) - 1):
            with self.assertRaises(il.LinkError):
                il.decode_pipe_math(payload[:cut])
        with self.assertRaises(il.LinkError):
            il.decode_device_values(il.encode_device_values([(1, il.TYPE_UINT32, 4, 1)])[:-1])

    def test_spectrum_too_long_for_a_packet(self):
        with self.assertRaises(ValueError):
            il.encode_pipe_math('p', [0.0] * (il.MAX_POINTS + 1), [0.0] * (il.MAX_POINTS + 1))


def table_line(slot, local, remote, state, uid):
    return ('  %d: %s %s %s 00000000:00000000 00:00000000 00000000  %d        0 4711 1 0000000000000000 20 4 30 10 -1\n'
            % (slot, local, remote, state, uid))


TABLE_HEADER = '  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n'
LOOPBACK = '%08X' % struct.unpack('=I', bytes([127, 0, 0, 1]))[0]


class ListenerOwnerTest(unittest.TestCase):
    """Whose socket a script reaches on 127.0.0.1:65357 (port FF4D)."""

    def test_table(self):
        connection = table_line(1, LOOPBACK + ':A1B2', LOOPBACK + ':FF4D', '01', 1001)
        cases = [
            ('own listener on loopback', table_line(0, LOOPBACK + ':FF4D', '00000000:0000', '0A', 1000) + connection,
             1000),
            ("another user's listener on any address",
             table_line(0, '00000000:FF4D', '00000000:0000', '0A', 1002) + connection, 1002),
            ('loopback before any address', table_line(0, '00000000:FF4D', '00000000:0000', '0A', 1002) +
             table_line(1, LOOPBACK + ':FF4D', '00000000:0000', '0A', 1000), 1000),
            ('IPv6 listener on any address', table_line(0, '0' * 32 + ':FF4D', '0' * 32 + ':0000', '0A', 1003), 1003),
            ('only a connection to the port', connection, None),
            # Bound to the port but not listening (closed, 07): not the listener.
            ('bound, not listening, before the listener',
             table_line(0, LOOPBACK + ':FF4D', '00000000:0000', '07', 1002) +
             table_line(1, '00000000:FF4D', '00000000:0000', '0A', 1000), 1000),
            ('bound, not listening, only', table_line(0, LOOPBACK + ':FF4D', '00000000:0000', '07', 1002), None),
            ('listener on another port', table_line(0, LOOPBACK + ':FF4E', '00000000:0000', '0A', 1000), None),
            ('malformed line', '  0: nonsense 00000000:0000 0A x x x 1000\n', None),
        ]
        for name, lines, uid in cases:
            with self.subTest(name):
                self.assertEqual(il.listener_owner(TABLE_HEADER + lines, 65357), uid)


@unittest.skipUnless(os.path.exists('/proc/net/tcp'), 'no kernel socket table')
class LinkOwnerTest(unittest.TestCase):
    """A script talks only to a listener of its own user."""

    def setUp(self):
        self.server = socket.socket()
        self.server.bind(('127.0.0.1', 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.tables = il.SOCKET_TABLES

    def tearDown(self):
        il.SOCKET_TABLES = self.tables
        self.server.close()

    def test_own_listener_is_reached(self):
        link = il.Link(port=self.port, timeout=2)
        link.CLOSE_WAIT = 0.1  # nobody accepts to close the other side
        link.close()

    def test_another_users_listener_is_refused(self):
        with tempfile.NamedTemporaryFile('w', suffix='.tcp') as table:
            table.write(TABLE_HEADER + table_line(0, '%s:%04X' % (LOOPBACK, self.port), '00000000:0000', '0A',
                                                  os.getuid() + 1))
            table.flush()
            il.SOCKET_TABLES = (table.name,)
            with self.assertRaisesRegex(il.LinkError, 'another user \\(uid %d\\).*VELTRANOVA_INTERCOM_PORT'
                                        % (os.getuid() + 1)):
                il.Link(port=self.port, timeout=2)


# The bytes a socket holds that have not gone out yet (linux/sockios.h).
SIOCOUTQNSD = 0x894B


class LinkSendTest(unittest.TestCase):
    def test_each_frame_goes_out_at_once(self):
        # A script's settings and its capture request are writes of their
        # own: the kernel must not hold one back until the one before is
        # acknowledged, or another script's settings come between them. The
        # application's side acknowledges late (as an interactive peer does),
        # so a second frame held for the first one's acknowledgement is still
        # unsent when its send returns.
        with socket.socket() as server:
            server.bind(('127.0.0.1', 0))
            server.listen(1)
            link = il.Link(port=server.getsockname()[1], timeout=2)
            link.CLOSE_WAIT = 0.1
            self.addCleanup(link.close)
            application, _ = server.accept()
            self.addCleanup(application.close)
            application.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 0)
            link.send(il.OP_SET_GAIN, struct.pack('<f', 2.0))
            link.send(il.OP_CAPTURE)
            unsent = struct.unpack('i', fcntl.ioctl(link.sock.fileno(), SIOCOUTQNSD, struct.pack('i', 0)))[0]
            self.assertEqual(unsent, 0)


class LinkCloseTest(unittest.TestCase):
    """close() keeps the socket until the application has taken what was sent
    and closed its side: the application judges a peer by its live socket."""

    def setUp(self):
        self.server = socket.socket()
        self.server.bind(('127.0.0.1', 0))
        self.server.listen(1)
        self.addCleanup(self.server.close)
        self.port = self.server.getsockname()[1]

    def run_application(self, closes, released):
        """Accepts one script, reads to its end and closes when `closes`, else
        once `released`; returns what it read, and whether the script had
        already let go of its socket when the end came."""
        seen = []

        def application():
            peer, _ = self.server.accept()
            with peer:
                received = b''
                while True:
                    data = peer.recv(65536)
                    if not data:
                        break
                    received += data
                # A script that waits is still there however long this takes.
                seen.append((received, released.wait(0.5) if closes else None))
                if not closes:
                    released.wait(30)

        thread = threading.Thread(target=application)
        thread.start()
        self.addCleanup(thread.join, 30)
        self.addCleanup(released.set)
        return seen, thread

    def test_what_was_sent_arrives_while_the_script_waits(self):
        released = threading.Event()
        seen, application = self.run_application(True, released)
        link = il.Link(port=self.port, timeout=2)
        link.set_gain(2.0)
        link.close()
        released.set()
        application.join(30)
        self.assertEqual(seen, [(GAIN_FRAME, False)])

    def test_an_application_that_never_closes_does_not_hold_the_script(self):
        released = threading.Event()
        seen, application = self.run_application(False, released)
        link = il.Link(port=self.port, timeout=2)
        link.CLOSE_WAIT = 0.2
        link.set_gain(2.0)
        link.close()
        self.assertTrue(application.is_alive(), 'close waited for the application to close its side')
        released.set()
        application.join(30)
        self.assertEqual(seen, [(GAIN_FRAME, None)])


class LinkCaptureTest(unittest.TestCase):
    """capture() returns the answer to its own request, never a capture that
    was on its way before the application took the request."""

    def setUp(self):
        self.server = socket.socket()
        self.server.bind(('127.0.0.1', 0))
        self.server.listen(1)
        self.addCleanup(self.server.close)
        self.port = self.server.getsockname()[1]

    def serve(self, answer_each_request):
        """Accepts one script; for each capture request it reads, sends what
        answer_each_request(number) returns (bytes, or None to close)."""
        def application():
            peer, _ = self.server.accept()
            with peer:
                reader, number = il.FrameReader(), 0
                while True:
                    data = peer.recv(65536)
                    if not data:
                        return
                    for packet in reader.feed(data):
                        if packet.opcode != il.OP_CAPTURE:
                            continue
                        number += 1
                        reply = answer_each_request(number)
                        if reply is None:
                            return
                        peer.sendall(reply)

        thread = threading.Thread(target=application, daemon=True)
        thread.start()
        link = il.Link(port=self.port, timeout=5)
        link.CLOSE_WAIT = 0.2
        self.addCleanup(link.close)
        return link

    @staticmethod
    def capture_frame(value):
        return frame(il.OP_CAPTURE_DATA, il.encode_capture_data([1.0], [value]), destinations=(il.BROADCAST,))

    RECEIPT = frame(il.OP_CAPTURE, destinations=(il.BROADCAST,))

    def test_answer_after_the_receipt_not_the_capture_before(self):
        cases = [
            # (what the application sends for requests 1, 2, ...; y of each answer)
            ('live captures before the receipt', lambda n: self.capture_frame(-1) * 3 + self.RECEIPT +
             self.capture_frame(n), [1, 2]),
            ('a news capture between answers', lambda n: self.RECEIPT + self.capture_frame(n) +
             self.capture_frame(-1), [1, 2]),
            ("another script's capture request forwarded", lambda n: frame(
                il.OP_CAPTURE, source=2, destinations=(il.BROADCAST,)) + self.capture_frame(-1) + self.RECEIPT +
             self.capture_frame(n), [1, 2]),
        ]
        for name, replies, expected in cases:
            with self.subTest(name):
                link = self.serve(replies)
                self.assertEqual([link.capture()[1][0] for _ in expected], expected)

    def test_an_ended_request_raises(self):
        link = self.serve(lambda n: None)
        with self.assertRaisesRegex(il.LinkError, 'closed'):
            link.capture()


GAIN_FRAME = frame(il.OP_SET_GAIN, struct.pack('<f', 2.0), source=il.BROADCAST, destinations=(il.APPLICATION,))

if __name__ == '__main__':
    unittest.main()
