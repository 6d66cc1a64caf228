#!/usr/bin/env python3
"""A plain IMAP greeter for the tests: offers a login but no STARTTLS.

Listens on 127.0.0.1 and a free port (printed on the first line), answers CAPABILITY and
refuses every other command, and appends every line a client sends to --log, so a test can
check that no login was ever sent over the unencrypted connection.

With --misbehave it plays a broken server instead: it takes any LOGIN and answers SELECT with
"huge-literal" a message announced as 99999999999 bytes, or with "long-line" two megabytes
without a line end; then it says nothing more until the client goes. With "refuse-one" it
holds three unread messages (UIDs 1 to 3) and answers NO to any FETCH that asks for UID 2, as a
server does for a message it cannot read.
"""

import argparse
import socketserver
import sys


MISBEHAVIOURS = {
    "huge-literal": b"* 1 FETCH (UID 1 BODY[] {99999999999}\r\n",
    "long-line": b"* OK " + b"x" * (2 * 1024 * 1024),
    "refuse-one": None,
}

MESSAGES = {uid: b"Subject: message %d\r\n\r\nBody %d.\r\n" % (uid, uid) for uid in (1, 2, 3)}


def uids_of(word):
    """The UIDs of a sequence set such as 1,2,3 or 2:3."""
    found = []
    for part in word.split(b","):
        low, _, high = part.partition(b":")
        found += range(int(low), int(high or low) + 1)
    return found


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

    def refuse_one(self, tag, words):
        """Answers SELECT, SEARCH, FETCH and STORE over MESSAGES; a FETCH of UID 2 fails."""
        command = words[1].upper()
        if command == b"SELECT":
            self.wfile.write(b"* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + tag + b" OK done\r\n")
        elif command == b"UID" and words[2].upper() == b"SEARCH":
            self.wfile.write(b"* SEARCH 1 2 3\r\n" + tag + b" OK done\r\n")
        elif command == b"UID" and words[2].upper() == b"FETCH":
            uids = uids_of(words[3])
            for uid in uids:
                if uid == 2:
                    continue
                if b"RFC822.SIZE" in b" ".join(words[4:]).upper():
                    self.wfile.write(b"* %d FETCH (UID %d RFC822.SIZE %d)\r\n"
                                     % (uid, uid, len(MESSAGES[uid])))
                else:
                    self.wfile.write(b"* %d FETCH (UID %d BODY[] {%d}\r\n%s)\r\n"
                                     % (uid, uid, len(MESSAGES[uid]), MESSAGES[uid]))
            answer = b" NO message 2 cannot be read\r\n" if 2 in uids else b" OK done\r\n"
            self.wfile.write(tag + answer)
        else:
            self.wfile.write(tag + b" OK done\r\n")
        self.wfile.flush()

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
            elif self.server.misbehave == "refuse-one":
                self.refuse_one(tag, line.strip().split(b" "))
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
