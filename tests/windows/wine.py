"""The Windows program under Wine, for the tests of the Windows build: a fresh prefix per
test, started after the X display (its desktop process keeps the display it started with)."""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import harness  # noqa: E402  (the display, the calls and the waiting of the Linux tests)

TOOLS = ("wine", "wineserver", "wineboot", "Xvfb", "openbox", "trayer", "xdotool", "xprop")


def exit_unless_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: the Wine tests need {', '.join(missing)}", flush=True)
        sys.exit(harness.SKIP)


def nop_reply(version):
    body = ('<?xml version="1.0"?> <methodResponse><params> <param> <value><boolean>1</boolean>'
            '</value></param> </params> </methodResponse>')
    return (f"HTTP/1.0 200 OK\r\nServer: Quotamelder {version}\r\nDate: today\r\nContent-Type: text/xml\r\n"
            f"Content-Length: {len(body)}\r\n\r\n{body}").encode()


def windows_path(path):
    """Wine's Z: drive is the root of the file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Prefix:
    """A Wine prefix of its own, on the test's display."""

    def __init__(self, test, display):
        self.path = tempfile.mkdtemp(prefix="qm-wine-")
        self.env = dict(display.env, WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("WINEPATH", None)  # the program must find everything beside it
        test.addCleanup(shutil.rmtree, self.path, True)
        test.addCleanup(self.end)
        self.run(["wineboot", "-i"])
        self.run(["wineserver", "-w"])

    def run(self, command, **kwargs):
        return subprocess.run(command, env=self.env, capture_output=True, timeout=harness.LIMIT * 4, **kwargs)

    def start(self, command):
        return subprocess.Popen(["wine", *command], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def registry_value(self, key, name):
        """The value's data as `reg query` shows it, or None when there is none."""
        done = self.run(["wine", "reg", "query", key, "/v", name])
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            fields = line.split(None, 2)
            if len(fields) == 3 and fields[0] == name:
                return fields[2].strip()
        return None

    def end(self):
        # Gone before its folder goes: a server that outlived it would answer for the next
        # prefix that the system gives the same file number.
        for option in ("-k", "-w"):
            subprocess.run(["wineserver", option], env=self.env, capture_output=True, timeout=harness.LIMIT)


def own_address():
    """This machine's address on its first network, or None: no packet is sent."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.connect(("192.0.2.1", 9))
        except OSError:
            return None
        address = probe.getsockname()[0]
    return None if address.startswith("127.") else address


class PendingCall(harness.PendingCall):
    """A call from the given address to it, on its own thread."""

    def __init__(self, address, port, payload):
        self.address = address
        super().__init__(port, payload, address)

    def _run(self, port, payload, source):
        try:
            self.reply = harness.qmclient.call(self.address, port, payload, harness.LIMIT * 2, source)
        except ConnectionResetError:
            self.reply = b""
        except OSError as error:
            self.error = error


def write_ico(path, rgb, size=32):
    """A Windows icon file of one picture of one colour, in the icon files' classic form: a
    bitmap of 32-bit pixels, bottom row first, and an all-opaque mask."""
    red, green, blue = rgb
    pixels = bytes((blue, green, red, 255)) * (size * size)
    mask = bytes(size * ((size + 31) // 32) * 4)
    bitmap = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    picture = bitmap + pixels + mask
    with open(path, "wb") as file:
        file.write(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                                              len(picture), 6 + 16) + picture)


def log_lines(path):
    with open(path, "rb") as file:
        return file.read()
