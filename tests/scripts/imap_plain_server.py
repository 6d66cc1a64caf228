#!/usr/bin/env python3
"""A plain IMAP greeter for the tests: offers a login but no STARTTLS.

Listens on 127.0.0.1 and a free port (printed on the first line), answers CAPABILITY and
refuses every other command, and appends every line a client sends to --log, so a test can
check that no login was ever sent over the unencrypted connection.

With --misbehave it plays a broken server instead: it takes any LOGIN and answers SELECT with
"huge-literal" a message announced as 99999999999 bytes, or with "long-line" two megabytes
without a line end; then it says nothing more until the client goes.
"""

import argparse
import socketserver
import sys


MISBEHAVIOURS = {
    "huge-literal": b"* 1 FETCH (UID 1 BODY[] {99999999999}\r\n",
    "long-line": b"* OK " + b"x" * (2 * 1024 * 1024),
}


class Greeter(socketserver.StreamRequestHandler):
    def handle(self):
        if self.server.misbehave:
            self.misbehave()
            return
        self.wfile.write(b"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN AUTH=LOGIN] plain test server\r\n")
        for line in self.rfile:
            with open(self.server.log, "ab") as log:
                log.write(line)
            words = line.split(b" ")
            tag = words[0]
            command = words[1].strip().upper() if len(words) > 1 else b""
            if command == b"CAPABILITY":
                self.wfile.write(b"* CAPABILITY IMAP4rev1 AUTH=PLAIN AUTH=LOGIN\r\n"
                                 + tag + b" OK done\r\n")
            elif command == b"LOGOUT":
                self.wfile.write(b"* BYE\r\n" + tag + b" OK bye\r\n")
                return
            else:
                self.wfile.write(tag + b" NO not here\r\n")

    def misbehave(self):
        self.wfile.write(b"* OK [CAPABILITY IMAP4rev1] broken test server\r\n")
        for line in self.rfile:
            words = line.split(b" ")
            tag = words[0]
            command = words[1].strip().upper() if len(words) > 1 else b""
            if command == b"CAPABILITY":
                self.wfile.write(b"* CAPABILITY IMAP4rev1\r\n" + tag + b" OK done\r\n")
            elif command in (b"LOGIN", b"LOGOUT"):
                self.wfile.write(tag + b" OK done\r\n")
            elif command == b"SELECT":
                self.wfile.write(MISBEHAVIOURS[self.server.misbehave])
                self.wfile.flush()
            else:
                self.wfile.write(tag + b" NO not here\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--misbehave", choices=sorted(MISBEHAVIOURS))
    args = parser.parse_args()
    with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Greeter) as server:
        server.log = args.log
        server.misbehave = args.misbehave
        print(server.server_address[1], flush=True)
        server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
