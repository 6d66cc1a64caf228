#!/usr/bin/python3
"""Plays the user's browser for the sign-in tests: given the authorization address (as the
program hands it to $BROWSER), follows it to the test issuer, which approves at once, and on
along the redirect to the program's loopback address, as a browser would. Only loopback
addresses are followed. Exits 0 when the program's redirect page answered 200."""

import sys
import urllib.parse
import urllib.request


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, req, fp, code, msg, headers, newurl):
        return None


def loopback(url):
    return urllib.parse.urlsplit(url).hostname in ("127.0.0.1", "localhost", "::1")


def main():
    url = sys.argv[1]
    opener = urllib.request.build_opener(NoRedirect, urllib.request.ProxyHandler({}))
    for _ in range(5):
        if not loopback(url):
            print("not a loopback address: " + url, file=sys.stderr)
            return 1
        try:
            with opener.open(url, timeout=60) as reply:
                return 0 if reply.status == 200 else 1
        except urllib.error.HTTPError as e:
            if e.code not in (301, 302, 303, 307):
                print(f"{url}: {e.code}", file=sys.stderr)
                return 1
            url = urllib.parse.urljoin(url, e.headers["Location"])
    return 1


if __name__ == "__main__":
    sys.exit(main())
