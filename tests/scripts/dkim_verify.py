#!/usr/bin/env python3
"""Verifies the DKIM signature of a message file with python3-dkim, an independent verifier.

Usage: dkim_verify.py MESSAGE_FILE DNS_NAME TXT_RECORD

The TXT record is given instead of looked up: the verifier's DNS function answers it for
DNS_NAME only, so nothing leaves the machine. Prints "valid" (exit 0) or "invalid" (exit 1).
"""
import sys

import dkim


def main():
    path, name, record = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(path, "rb") as f:
        message = f.read()

    def dns(query, timeout=5):
        wanted = name.rstrip(".").lower()
        asked = query.decode("ascii").rstrip(".").lower()
        return record.encode("ascii") if asked == wanted else None

    ok = dkim.verify(message, dnsfunc=dns, minkey=1024)
    print("valid" if ok else "invalid")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
