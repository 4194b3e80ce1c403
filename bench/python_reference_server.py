#!/usr/bin/env python3
"""The reference for the load comparison: Python's standard-library XML-RPC server
answering "nop", as a server of this protocol is commonly written.

  python_reference_server.py [PORT]     (0 or nothing: any free port)

Prints "listening PORT" once it accepts calls, then serves until killed.
"""

import sys
from xmlrpc.server import SimpleXMLRPCServer


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = SimpleXMLRPCServer(("127.0.0.1", port), logRequests=False)
    server.register_function(lambda: True, "nop")
    print(f"listening {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
