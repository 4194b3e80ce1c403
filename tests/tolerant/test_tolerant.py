#!/usr/bin/env python3
"""Newer XML-RPC clients against the real program. With "Tolerant" on, Python's own
ServerProxy (HTTP/1.1, its own header order) is served, and the reply stays the program's
HTTP/1.0 reply with the connection closed after it. Off, which is the default, the same
calls get no reply, while the print server's own framing is served as before.

Usage: test_tolerant.py PATH-TO-quotamelder [unittest options]
"""

import http.client
import os
import socket
import sys
import threading
import unittest
import xmlrpc.client

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
import harness  # noqa: E402
from harness import LIMIT, balance_text  # noqa: E402

BOX = "Quotamelder"
# Every liberty at once: HTTP/1.1, names in other cases, Content-Type last, a tab and two
# blanks after the colons, a parameter after the type. The body differs from ServerProxy's,
# so that the log tells the two apart.
MIXED_BODY = b'<?xml version="1.0"?>\n<methodCall><methodName>nop</methodName><params></params></methodCall>\n'
MIXED = (b"POST /RPC2 HTTP/1.1\r\nuser-agent: raw\r\ncontent-length:\t%d\r\n"
         b"CONTENT-TYPE:  text/xml; charset=utf-8\r\n\r\n" % len(MIXED_BODY)) + MIXED_BODY


def _with_tolerant(write_config):
    """The harness's config writer, with tolerant=N as the "Tolerant" key of [Programm]."""
    def write(folder, port, log, tolerant=None, **settings):
        write_config(folder, port, log, **settings)
        if tolerant is None:
            return
        path = os.path.join(folder, "quotamelder.ini")
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(text.replace("[Programm]\r\n", f"[Programm]\r\nTolerant={tolerant}\r\n", 1))
    return write


harness.write_config = _with_tolerant(harness.write_config)


class _Transport(xmlrpc.client.Transport):
    def make_connection(self, host):
        connection = super().make_connection(host)
        connection.timeout = LIMIT
        return connection


def proxy(port):
    return xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}", transport=_Transport())


def show_dialog(port, text):
    return proxy(port).showDialog(xmlrpc.client.Binary(text.encode("utf-8")), False)


def raw_exchange(port, request):
    """The bytes that come back until the program closes; b"" when it cut the connection."""
    with socket.create_connection(("127.0.0.1", port), timeout=LIMIT) as sock:
        sock.sendall(request)
        chunks = []
        try:
            while chunk := sock.recv(65536):
                chunks.append(chunk)
        except ConnectionResetError:
            return b""
        return b"".join(chunks)


class Background:
    """One call on its own thread: its result, or the exception it raised."""

    def __init__(self, call):
        self.value = self.error = None
        self._thread = threading.Thread(target=self._run, args=(call,), daemon=True)
        self._thread.start()

    def _run(self, call):
        try:
            self.value = call()
        except Exception as error:  # the refused calls are expected to raise
            self.error = error

    def done(self):
        return not self._thread.is_alive()

    def join(self):
        self._thread.join(LIMIT * 2)
        if self._thread.is_alive():
            raise AssertionError(f"the call did not end within {LIMIT * 2:g} s")
        return self


def log_text(program):
    """The whole log with plain line feeds: the log ends every line it quotes with CR LF."""
    try:
        with open(program.log_path, "rb") as file:
            return file.read().decode("utf-8", "replace").replace("\r\n", "\n")
    except FileNotFoundError:
        return ""


class TolerantOn(unittest.TestCase):
    def test_newer_clients_get_the_same_http_1_0_reply_and_a_close(self):
        program = harness.Quotamelder(self, tolerant=1)
        program.wait_answering()  # the print server's framing
        self.assertIs(proxy(program.port).nop(), True)

        print_server_reply = program.call_raw(harness.body("nop"))
        self.assertTrue(print_server_reply.startswith(b"HTTP/1.0 200 OK\r\n"), print_server_reply)
        # raw_exchange reads until the program closes: an open connection fails it by time-out.
        self.assertEqual(raw_exchange(program.port, MIXED), print_server_reply)

    def test_show_dialog_is_answered_when_the_user_closes_the_box(self):
        missing = harness.missing_x_tools()
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")
        display, program = harness.on_screen(self, tolerant=1)
        pending = Background(lambda: show_dialog(program.port, balance_text("12,34")))
        box = display.window(BOX, program.pid)
        self.assertFalse(pending.done(), "answered before the user closed the box")
        display.press(box, "Return")
        display.wait_gone(box, program.pid)
        pending.join()
        self.assertIsNone(pending.error)
        self.assertEqual(pending.value, xmlrpc.client.Binary(b"OK"))


class TolerantOff(unittest.TestCase):
    def test_newer_clients_get_no_reply_while_the_print_server_is_served(self):
        program = harness.Quotamelder(self)  # no "Tolerant" key: off
        program.wait_answering()
        calls = {
            "ServerProxy nop": Background(lambda: proxy(program.port).nop()),
            "ServerProxy showDialog": Background(lambda: show_dialog(program.port, balance_text("12,34"))),
            "mixed liberties": Background(lambda: raw_exchange(program.port, MIXED)),
        }
        # A refused call's connection is closed at its refusal, so each call ends soon (ServerProxy
        # tries once more on a closed connection, and is refused again).
        harness.wait_for("the end of the three refused calls", lambda: all(call.done() for call in calls.values()))
        self.assertGreaterEqual(log_text(program).count("Fehler: Receive Message unklar(POST /RPC2 HTTP/1.1"), 3)
        # Refused calls open no box: the server's next call is answered.
        self.assertIs(program.call("nop"), True)
        self.assertIs(program.call("quitApplication"), True)
        self.assertEqual(program.wait_exit(), 0, program.output())

        for name, call in calls.items():
            with self.subTest(name):
                call.join()
                if name == "mixed liberties":
                    self.assertEqual(call.value, b"")
                else:
                    self.assertIsInstance(call.error, (OSError, http.client.HTTPException), call.value)


if __name__ == "__main__":
    harness.main()
