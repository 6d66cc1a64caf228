#!/usr/bin/python3
"""SMTP server for Corvane's tests: a real aiosmtpd server on 127.0.0.1 and a free port.

Prints the port number on a line of its own on stdout once it accepts connections, then serves
until it is terminated. Every accepted message is saved in --store as NNNN.eml (the bytes as
received, CR LF line ends, dot-stuffing removed) with NNNN.json beside it holding the envelope:
{"mail_from", "rcpt_tos", "connection", "tls", "login"}; "connection" numbers the client
connections from 1, so a test can see whether several messages shared one connection.

Options:
  --security plain|starttls|tls   plain SMTP, STARTTLS offered, or TLS from the first byte
  --tls-dir DIR                   where the test CA (ca.pem) and the server certificate are
                                  made with the openssl command line (kept if already there)
  --user U --password P           offer AUTH (LOGIN and PLAIN) and require it before MAIL;
                                  allowed on plain connections too (tests run on loopback)
  --mechanisms LOGIN,PLAIN        the AUTH mechanisms offered
  --auth-refusal REPLY            answer every login with REPLY (a provider that no longer
                                  takes passwords: "535 5.7.139 ...")
  --refuse ADDR                   answer RCPT TO:<ADDR> with 550 (repeatable, case-blind)
  --refuse-sender ADDR            answer MAIL FROM:<ADDR> with 550 (repeatable)
  --refusal TEXT                  the words after "550" when refusing a recipient
  --refuse-data ADDR              answer the end of data of a message to ADDR with a 554 and a
                                  reason of several words (repeatable)
  --tempfail-once ADDR            answer the first RCPT TO:<ADDR> with 451, later ones as usual
                                  (repeatable, case-blind)
  --hold-rcpt-once ADDR           hold the first RCPT TO:<ADDR> unanswered, later ones as usual
                                  (the sender waits in the middle of that message; repeatable);
                                  while it is held, held/ADDR exists in --store, and SIGUSR1
                                  answers every recipient held at that moment
  --hold-data-once ADDR           keep the first message to ADDR, but hold the answer to its end
                                  of data until released (as --hold-rcpt-once; repeatable)
  --answer-data-once ADDR=REPLY   answer the end of data of the first message to ADDR with
                                  REPLY ("550 5.4.5 Daily user sending quota exceeded"); the
                                  message is not kept (repeatable, case-blind)
  --drop-in-data ADDR             the first time the data of a message to ADDR arrives, drop the
                                  connection instead of answering (the message is not kept)
  --hold-after N                  keep every message, but after the Nth never answer the end
                                  of data (the sender waits as if the server were slow)
  --delay-at greeting|ehlo|mail|rcpt|data   delay that reply by --delay seconds
  --delay SECONDS
  --listen ADDRESS                the address to listen on (default 127.0.0.1)
  --size-limit BYTES              the largest message taken, offered as SIZE in the EHLO reply
  --port N                        the port to listen on (default 0: a free one); a test that
                                  restarts the server mid-run gives the old server's port
"""

import argparse
import asyncio
import json
import os
import signal
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

BUILTIN_MECHANISMS = ("LOGIN", "PLAIN")


def run_openssl(*args):
    subprocess.run(("openssl",) + args, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """Makes a test CA and a server certificate for 127.0.0.1 and localhost signed by it."""
    os.makedirs(folder, exist_ok=True)
    ca_key, ca_cert = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    cert, ext = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    if os.path.exists(cert) and os.path.exists(ca_cert):
        return cert, key
    ec = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes")
    run_openssl("req", "-x509", *ec, "-keyout", ca_key, "-out", ca_cert, "-days", "2",
                "-subj", "/CN=Corvane Test CA")
    run_openssl("req", "-new", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run_openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key,
                "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext)
    return cert, key


class Store:
    """Saves each accepted message with its envelope."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        os.makedirs(folder, exist_ok=True)

    def save(self, envelope, meta):
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or b"")
        with open(base + ".json.part", "w") as f:
            json.dump(meta, f)
        os.replace(base + ".eml.part", base + ".eml")
        os.replace(base + ".json.part", base + ".json")


class Handler:
    def __init__(self, args, store):
        self.refuse = {a.lower() for a in args.refuse}
        self.refuse_sender = {a.lower() for a in args.refuse_sender}
        self.refusal = args.refusal
        self.refuse_data = {a.lower() for a in args.refuse_data}
        self.tempfail_once = {a.lower() for a in args.tempfail_once}
        self.hold_rcpt_once = {a.lower() for a in args.hold_rcpt_once}
        self.hold_data_once = {a.lower() for a in args.hold_data_once}
        self.drop_in_data = {a.lower() for a in args.drop_in_data}
        self.answer_data_once = {}
        for pair in args.answer_data_once:
            address, _, reply = pair.partition("=")
            self.answer_data_once[address.lower()] = reply
        self.hold_after = args.hold_after
        self.store = store
        self.released = asyncio.Event()

    def release_held(self):
        """Answers the recipients held now; later holds wait for the next release."""
        self.released.set()
        self.released = asyncio.Event()

    async def hold(self, address):
        folder = os.path.join(self.store.folder, "held")
        os.makedirs(folder, exist_ok=True)
        marker = os.path.join(folder, address.lower())
        open(marker, "w").close()
        try:
            await self.released.wait()
        finally:
            os.remove(marker)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.lower() in self.refuse_sender:
            return "550 5.7.1 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refuse:
            return "550 " + self.refusal
        if address.lower() in self.tempfail_once:
            self.tempfail_once.discard(address.lower())
            return "451 4.3.0 Try again later"
        if address.lower() in self.hold_rcpt_once:
            self.hold_rcpt_once.discard(address.lower())
            await self.hold(address)  # answered only when released
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        transport = server.transport
        dropped = [a for a in envelope.rcpt_tos if a.lower() in self.drop_in_data]
        if dropped:
            self.drop_in_data.discard(dropped[0].lower())
            transport.abort()
            return "421 4.3.0 Connection dropped"
        if any(a.lower() in self.refuse_data for a in envelope.rcpt_tos):
            return "554 5.6.0 Message body rejected: line 12 longer than 998 characters"
        answered = [a for a in envelope.rcpt_tos if a.lower() in self.answer_data_once]
        if answered:
            return self.answer_data_once.pop(answered[0].lower())
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "connection": server.fixture_connection,
            "tls": transport is not None and transport.get_extra_info("ssl_object") is not None,
            "login": session.auth_data if session.authenticated else None,
        }
        self.store.save(envelope, meta)
        held = [a for a in envelope.rcpt_tos if a.lower() in self.hold_data_once]
        if held:
            self.hold_data_once.discard(held[0].lower())
            await self.hold(held[0])  # answered only when released
        if 0 <= self.hold_after < self.store.count:
            await asyncio.Event().wait()  # never answered
        return "250 OK message accepted"


class FixtureSMTP(SMTP):
    connections = 0

    def __init__(self, handler, delay_at, delay, **kwargs):
        super().__init__(handler, **kwargs)
        FixtureSMTP.connections += 1
        self.fixture_connection = FixtureSMTP.connections
        self.fixture_delay_at = delay_at
        self.fixture_delay = delay
        self.fixture_last_command = "greeting"

    async def smtp_EHLO(self, hostname):
        self.fixture_last_command = "ehlo"
        await super().smtp_EHLO(hostname)

    async def smtp_MAIL(self, arg):
        self.fixture_last_command = "mail"
        await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        self.fixture_last_command = "rcpt"
        await super().smtp_RCPT(arg)

    async def smtp_DATA(self, arg):
        self.fixture_last_command = "data-start"
        await super().smtp_DATA(arg)

    async def push(self, status):
        text = status.decode() if isinstance(status, bytes) else status
        kind = self.fixture_last_command
        if kind == "data-start" and not text.startswith("354"):
            kind = "data"
        if self.fixture_delay and kind == self.fixture_delay_at:
            await asyncio.sleep(self.fixture_delay)
        await super().push(status)


def authenticator_for(user, password, refusal=""):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if refusal:
            return AuthResult(success=False, handled=False, message=refusal)
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode() and auth_data.password == password.encode())
        if not ok:
            return AuthResult(success=False, handled=False)  # answered with 535
        return AuthResult(success=True, auth_data=user)
    return authenticate


async def serve(args):
    warnings.simplefilter("ignore")  # AUTH without TLS is allowed on purpose
    store = Store(args.store)
    handler = Handler(args, store)
    context = None
    if args.security != "plain":
        cert, key = make_certificates(args.tls_dir)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)

    kwargs = {"hostname": "corvane-test.localhost", "timeout": 60}
    if args.size_limit:
        kwargs["data_size_limit"] = args.size_limit
    if args.security == "starttls":
        kwargs["tls_context"] = context
    if args.user:
        offered = {m.strip().upper() for m in args.mechanisms.split(",") if m.strip()}
        kwargs.update(auth_required=True, auth_require_tls=False,
                      authenticator=authenticator_for(args.user, args.password,
                                                      args.auth_refusal),
                      auth_exclude_mechanism=[m for m in BUILTIN_MECHANISMS
                                              if m not in offered])

    def factory():
        return FixtureSMTP(handler, args.delay_at, args.delay, **kwargs)

    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGUSR1, handler.release_held)
    server = await loop.create_server(
        factory, host=args.listen, port=args.port,
        ssl=context if args.security == "tls" else None)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--store", required=True)
    parser.add_argument("--security", choices=("plain", "starttls", "tls"), default="plain")
    parser.add_argument("--tls-dir", default=None)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--mechanisms", default="LOGIN,PLAIN")
    parser.add_argument("--auth-refusal", default="")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--refuse-sender", action="append", default=[])
    parser.add_argument("--refusal", default="5.1.1 Mailbox unavailable")
    parser.add_argument("--refuse-data", action="append", default=[])
    parser.add_argument("--tempfail-once", action="append", default=[])
    parser.add_argument("--hold-rcpt-once", action="append", default=[])
    parser.add_argument("--hold-data-once", action="append", default=[])
    parser.add_argument("--drop-in-data", action="append", default=[])
    parser.add_argument("--answer-data-once", action="append", default=[])
    parser.add_argument("--hold-after", type=int, default=-1)
    parser.add_argument("--delay-at", default="",
                        choices=("", "greeting", "ehlo", "mail", "rcpt", "data"))
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--listen", default="127.0.0.1")
    parser.add_argument("--size-limit", type=int, default=0)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    if args.security != "plain" and not args.tls_dir:
        args.tls_dir = os.path.join(args.store, "tls")
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
