#!/usr/bin/env python3
"""IMAP server for the tests: Dovecot with a throwaway configuration, run as the current user.

Writes into --folder a configuration, a plain password file with one user, a Maildir (the
messages given with --message are delivered unread into --mailbox, default INBOX) and the
certificates of the test CA shared with the SMTP server (smtp_server.py), then prints the two
ports ("PLAIN TLS": STARTTLS offered on the first, TLS from the first byte on the second) and
replaces itself by "dovecot -F", so the caller stops the server by this process's id.

With --oauth-introspection URL the user may also log in with an OAuth 2.0 bearer token (SASL
XOAUTH2 and OAUTHBEARER), which Dovecot's oauth2 passdb checks at that RFC 7662 endpoint. With
--relay-port N it also runs Dovecot's submission service (STARTTLS), relaying what the user
submits to the SMTP server on 127.0.0.1 port N; its port is printed third.
"""

import argparse
import grp
import os
import pwd
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smtp_server import make_certificates  # noqa: E402  (one test CA for SMTP and IMAP)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def oauth_passdb(folder, introspection):
    """The oauth2 passdb: a token is good while the issuer's introspection says it is active
    and names the user who logs in."""
    if not introspection:
        return ""
    path = os.path.join(folder, "dovecot-oauth2.conf.ext")
    with open(path, "w") as f:
        f.write(f"""introspection_mode = post
introspection_url = {introspection}
username_attribute = username
active_attribute = active
active_value = true
""")
    return f"""
passdb {{
  driver = oauth2
  mechanisms = xoauth2 oauthbearer
  args = {path}
}}
"""


def submission(folder, login_user, login_chroot, relay_port, submission_port):
    if not relay_port:
        return ""
    return f"""
hostname = localhost
submission_relay_host = 127.0.0.1
submission_relay_port = {relay_port}
submission_relay_trusted = yes
submission_relay_ssl = no
service submission-login {{
  chroot = {login_chroot}
  user = {login_user}
  inet_listener submission {{
    address = 127.0.0.1
    port = {submission_port}
  }}
}}
service submission {{
  user =
}}
"""


def configuration(folder, user, group, uid, gid, plain_port, tls_port, cert, key,
                  introspection="", relay_port=0, submission_port=0):
    # As an ordinary user every process stays that user and nothing chroots. As root (CI) the
    # login processes must not be root: they run as Debian's "dovenull" in their usual chroot,
    # which also spares them from walking the (private) test folders.
    login_user, login_chroot = user, ""
    if os.getuid() == 0:
        login_user, login_chroot = "dovenull", "login"
    return f"""
instance_name = corvane-test-{plain_port}
base_dir = {folder}/run
state_dir = {folder}/state
log_path = {folder}/dovecot.log
info_log_path = {folder}/dovecot.log
protocols = imap{" submission" if relay_port else ""}
listen = 127.0.0.1
default_internal_user = {user}
default_internal_group = {group}
default_login_user = {login_user}
first_valid_uid = {uid}
first_valid_gid = 0
ssl = yes
ssl_cert = <{cert}
ssl_key = <{key}
auth_mechanisms = plain login{" xoauth2 oauthbearer" if introspection else ""}
disable_plaintext_auth = no
# A refused login answers at once: the tests refuse tokens on purpose.
auth_failure_delay = 0
mail_location = maildir:{folder}/mail/%u
{oauth_passdb(folder, introspection)}
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {folder}/passwd
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={folder}/home/%u
}}
namespace inbox {{
  inbox = yes
  separator = /
}}
service imap-login {{
  chroot = {login_chroot}
  user = {login_user}
  inet_listener imap {{
    address = 127.0.0.1
    port = {plain_port}
  }}
  inet_listener imaps {{
    address = 127.0.0.1
    port = {tls_port}
    ssl = yes
  }}
}}
{submission(folder, login_user, login_chroot, relay_port, submission_port)}
service anvil {{
  chroot =
}}
service imap {{
  user =
}}
service stats {{
  chroot =
}}
"""


def deliver(maildir, name, path, index):
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    with open(path, "rb") as f:
        data = f.read()
    target = os.path.join(maildir, "new", f"{int(time.time())}.M{index}P{os.getpid()}.test")
    with open(target, "wb") as f:
        f.write(data.replace(b"\r\n", b"\n"))


def mail_owner_for_root(folder):
    """Dovecot never opens a mailbox as root: as root, the mail belongs to Debian's "dovecot"
    user, and the test folders above it become passable (not readable) for it."""
    owner = pwd.getpwnam("dovecot")
    for top, dirs, files in os.walk(os.path.join(folder, "mail")):
        os.chown(top, owner.pw_uid, owner.pw_gid)
        for name in files:
            os.chown(os.path.join(top, name), owner.pw_uid, owner.pw_gid)
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    os.chown(os.path.join(folder, "home"), owner.pw_uid, owner.pw_gid)
    path = folder
    while path != os.path.dirname(path):
        mode = os.stat(path).st_mode
        if mode & 0o011 != 0o011:
            # Group too: the mail process may keep root's group among its own.
            os.chmod(path, mode | 0o011)
        path = os.path.dirname(path)
    return owner.pw_uid, owner.pw_gid


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True)
    parser.add_argument("--tls-dir", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--mailbox", default="INBOX")
    parser.add_argument("--extra-mailbox", action="append", default=[])
    parser.add_argument("--message", action="append", default=[])
    parser.add_argument("--oauth-introspection", default="")
    parser.add_argument("--relay-port", type=int, default=0)
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    for sub in ("run", "state", "home"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    cert, key = make_certificates(args.tls_dir)
    with open(os.path.join(folder, "passwd"), "w") as f:
        f.write(f"{args.user}:{{PLAIN}}{args.password}::::::\n")

    # Maildir++: INBOX is the root, other mailboxes are ".Name" beside it.
    root = os.path.join(folder, "mail", args.user)
    deliver_to = root if args.mailbox.upper() == "INBOX" else os.path.join(root, "." + args.mailbox)
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    for extra in args.extra_mailbox:
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(root, "." + extra, sub), exist_ok=True)
    for index, path in enumerate(args.message):
        deliver(deliver_to, args.mailbox, path, index)

    user, group = pwd.getpwuid(os.getuid()).pw_name, grp.getgrgid(os.getgid()).gr_name
    uid, gid = os.getuid(), os.getgid()
    if uid == 0:
        uid, gid = mail_owner_for_root(folder)
    ports = []
    while len(ports) < 3:
        port = free_port()
        if port not in ports:
            ports.append(port)
    plain_port, tls_port, submission_port = ports
    conf = os.path.join(folder, "dovecot.conf")
    with open(conf, "w") as f:
        f.write(configuration(folder, user, group, uid, gid, plain_port, tls_port, cert, key,
                              args.oauth_introspection, args.relay_port, submission_port))

    if args.relay_port:
        print(plain_port, tls_port, submission_port, flush=True)
    else:
        print(plain_port, tls_port, flush=True)
    os.execv("/usr/sbin/dovecot", ["dovecot", "-F", "-c", conf])


if __name__ == "__main__":
    sys.exit(main())
