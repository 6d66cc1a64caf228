#!/usr/bin/env python3
"""Prints the MIME tree of a message file as Python's email package reads it.

Usage: mime_tree.py MESSAGE_FILE

One line per part, indented two spaces per level: the content type, then for a part with a
Content-ID " cid=" and the id, for a part with a file name " name=" and the name. Any defect
the parser finds is printed as a line "defect: NAME" (a well-formed message has none).
"""
import sys
from email import policy
from email.parser import BytesParser


def walk(part, depth, out):
    line = "  " * depth + part.get_content_type()
    cid = part.get("Content-ID")
    if cid:
        line += " cid=" + cid.strip().strip("<>")
    name = part.get_filename()
    if name:
        line += " name=" + name
    out.append(line)
    for defect in part.defects:
        out.append("defect: " + type(defect).__name__)
    if part.is_multipart():
        for child in part.iter_parts():
            walk(child, depth + 1, out)


def main():
    with open(sys.argv[1], "rb") as f:
        message = BytesParser(policy=policy.default).parse(f)
    out = []
    walk(message, 0, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
