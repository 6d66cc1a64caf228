#!/usr/bin/python3
"""DNS server for Corvane's tests: dnslib answering from a zone file on 127.0.0.1.

Listens on UDP and TCP on one free port, prints the port number on a line of its own once it
answers, and serves until it is terminated.

Options:
  --zone FILE   the records, in zone-file form ("name TTL IN TYPE data" lines); a name with
                records of other types answers NOERROR with no records, an unknown name NXDOMAIN
  --silent      read every question and never answer (a resolver that is down)
  --late NAME=MS  answer every question for NAME only after MS milliseconds (a slow upstream);
                may be given more than once
"""

import argparse
import socket
import threading
import time

from dnslib import QTYPE, RCODE, RR
from dnslib.server import BaseResolver, DNSHandler, DNSLogger, DNSServer


class ZoneFile(BaseResolver):
    def __init__(self, text, late):
        self.records = RR.fromZone(text)
        self.late = late

    def resolve(self, request, handler):
        reply = request.reply()
        qname, qtype = request.q.qname, request.q.qtype
        delay = self.late.get(str(qname).lower().rstrip("."))
        if delay:
            # Each question is answered on a thread of its own, so a late name holds up only
            # the questions about it.
            time.sleep(delay / 1000.0)
        named = [rr for rr in self.records if rr.rname == qname]
        for rr in named:
            if rr.rtype == qtype or qtype == QTYPE.ANY or rr.rtype == QTYPE.CNAME:
                reply.add_answer(rr)
        if not named:
            reply.header.rcode = RCODE.NXDOMAIN
        return reply


class Silent(BaseResolver):
    def resolve(self, request, handler):
        return None


class SilentHandler(DNSHandler):
    def handle(self):
        if self.server.socket_type == socket.SOCK_STREAM:
            self.request.recv(8192)
            threading.Event().wait()  # keeps the connection open, answering nothing


def free_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zone")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--late", action="append", default=[])
    args = parser.parse_args()
    late = {}
    for item in args.late:
        name, _, ms = item.partition("=")
        late[name.lower().rstrip(".")] = int(ms)

    if args.silent:
        resolver, handler = Silent(), SilentHandler
    else:
        with open(args.zone, encoding="utf-8") as f:
            resolver, handler = ZoneFile(f.read(), late), DNSHandler
    logger = DNSLogger(log="-request,-reply,-truncated,-error,-recv,-send,-data", prefix=False)

    for _ in range(50):
        port = free_port()
        try:
            udp = DNSServer(resolver, address="127.0.0.1", port=port, logger=logger,
                            handler=handler)
            tcp = DNSServer(resolver, address="127.0.0.1", port=port, tcp=True, logger=logger,
                            handler=handler)
            break
        except OSError:
            continue
    else:
        raise SystemExit("no free port")
    udp.start_thread()
    tcp.start_thread()
    print(port, flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
