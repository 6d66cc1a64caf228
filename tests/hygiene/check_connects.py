#!/usr/bin/env python3
"""Finds connections without a context object: connect(sender, &Signal, [lambda]) with no
receiver. Such a lambda outlives whatever it captures when the receiver is gone, and it runs
on the sender's thread. Qt 6.7 refuses them at compile time (QT_NO_CONTEXTLESS_CONNECT); this
check does the same on older Qt. Usage: check_connects.py SOURCE_ROOT; exit 1 with one line per
offence."""
import os
import re
import sys

CALL = re.compile(r"\bconnect\s*\(")
SKIP = {"build", ".git"}


def arguments(text, start):
    """Top-level arguments of the call whose '(' is at start; None when unbalanced."""
    depth, args, current, i = 0, [], [], start
    quote = None
    while i < len(text):
        c = text[i]
        if quote:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            current.append(c)
        elif c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return None


def main():
    root = sys.argv[1]
    offences = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP and not d.startswith("build")]
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for match in CALL.finditer(text):
                args = arguments(text, match.end() - 1)
                if args and len(args) == 3 and args[1].startswith("&") and args[2].startswith("["):
                    line = text.count("\n", 0, match.start()) + 1
                    offences.append(f"{os.path.relpath(path, root)}:{line}: connect without a "
                                    "context object")
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
