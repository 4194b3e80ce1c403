#!/usr/bin/env python3
"""Calls a Quotamelder workstation the way the print server's notifier does.

Each call is one HTTP/1.0 connection: the header (Host, User-Agent, Content-Type,
Content-Length) and the XML-RPC body go out in two sends, then the reply is read
until the workstation closes the connection. Standard library only, so that it runs
on a print server as it is.

  qmclient.py nop
  qmclient.py showDialog "Zur Zeit verfügen Sie über 12,34 Guthabeneinheiten." 0
  qmclient.py askDatas --entry "Benutzer:" username "" --entry "Kennwort:" password ""
  qmclient.py quitApplication
"""

import argparse
import socket
import sys
import xmlrpc.client

USER_AGENT = "xmlrpclib.py/1.0.1 (by www.pythonware.com)"


def build_body(args):
    if args.method == "showDialog":
        if args.confirm not in ("0", "1"):
            raise SystemExit("showDialog: the second argument is 0 (message) or 1 (ask for confirmation)")
        params = (xmlrpc.client.Binary(args.text.encode("utf-8")), args.confirm == "1")
    elif args.method == "askDatas":
        entries = args.entry or []
        labels = [xmlrpc.client.Binary(label.encode("utf-8")) for label, _, _ in entries]
        names = [name for _, name, _ in entries]
        values = {name: xmlrpc.client.Binary(value.encode("utf-8")) for _, name, value in entries}
        params = (labels, names, values)
    else:
        params = ()
    return xmlrpc.client.dumps(params, args.method).encode("utf-8")


def build_header(host, port, body_length):
    return (
        "POST /RPC2 HTTP/1.0\r\n"
        f"Host: {host}:{port}\r\n"
        f"User-Agent: {USER_AGENT}\r\n"
        "Content-Type: text/xml\r\n"
        f"Content-Length: {body_length}\r\n"
        "\r\n"
    ).encode("ascii")


def call(host, port, body, timeout, source=None):
    """Returns the reply bytes; b"" when the workstation closed without answering."""
    with socket.create_connection((host, port), timeout=timeout,
                                  source_address=(source, 0) if source else None) as sock:
        chunks = []
        try:
            sock.sendall(build_header(host, port, len(body)))
            sock.sendall(body)
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                chunks.append(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass  # a refused caller is cut off at once
        return b"".join(chunks)


def describe(value):
    if isinstance(value, xmlrpc.client.Binary):
        return value.data.decode("utf-8", "replace")
    if isinstance(value, dict):
        return "\n".join(f"{key} = {describe(item)}" for key, item in value.items())
    return str(value)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Call a Quotamelder workstation like the print server does.")
    parser.add_argument("--host", default="127.0.0.1", help="workstation address (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=7654, help="workstation port (default 7654)")
    parser.add_argument("--source", help="local address to call from (to test the peer check)")
    parser.add_argument("--timeout", type=float, default=600.0,
                        help="seconds to wait for the answer (default 600: the user may take a while)")
    methods = parser.add_subparsers(dest="method", required=True)
    methods.add_parser("nop", help="answer only")
    methods.add_parser("quitApplication", help="answer, then end the program")
    show = methods.add_parser("showDialog", help="show a message (0) or ask for confirmation (1)")
    show.add_argument("text")
    show.add_argument("confirm", help="0 or 1")
    ask = methods.add_parser("askDatas", help="ask the user for named values")
    ask.add_argument("--entry", nargs=3, action="append", metavar=("LABEL", "NAME", "VALUE"),
                     help="one input line; the name 'password' is typed masked")
    args = parser.parse_args(argv)

    body = build_body(args)
    try:
        reply = call(args.host, args.port, body, args.timeout, args.source)
    except socket.timeout:
        print(f"no answer from {args.host}:{args.port} within {args.timeout:g} s", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"cannot call {args.host}:{args.port}: {error}", file=sys.stderr)
        return 2
    if not reply:
        print(f"{args.host}:{args.port} closed the connection without an answer: the call was refused "
              "(is this machine the configured ClientIP?) or could not be read; see the workstation's log",
              file=sys.stderr)
        return 1
    header, _, reply_body = reply.partition(b"\r\n\r\n")
    try:
        (result,), _ = xmlrpc.client.loads(reply_body.decode("utf-8", "replace"))
    except Exception as error:  # a reply that is no XML-RPC response
        print(f"unreadable answer ({error}):\n{reply!r}", file=sys.stderr)
        return 1
    print(describe(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
