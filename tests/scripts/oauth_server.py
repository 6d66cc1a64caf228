#!/usr/bin/env python3
"""OAuth 2.0 authorization server for the tests, on 127.0.0.1 and a free port.

Built on oauthlib's server endpoints (authorization code with PKCE, refresh with rotation,
RFC 7662 introspection, RFC 8414 metadata); the device authorization grant (RFC 8628), which
oauthlib does not serve, is a grant type of its own over the same validator. One user (--user)
whom the authorization endpoint approves at once, one public client (--client) that must use
PKCE with S256. Prints the port on a line of its own and serves until SIGTERM.

What a test steers through POST /test/... (no body needed):
  /test/expire            every access token issued so far is inactive from now on
  /test/withdraw          the grant is withdrawn: every refresh token gets invalid_grant
  /test/lifetime?seconds=N  access tokens issued from now on live N seconds
  /test/approve-device    approves the pending device authorizations
  /test/slow-down?count=N the next N device polls answer slow_down
  /test/hold              token requests wait until /test/release (a race made certain)
  /test/release
GET /test/counts answers the numbers of token requests per grant type, as JSON.
"""

import argparse
import base64
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# The server is on the loopback address only; oauthlib otherwise insists on https.
os.environ["OAUTHLIB_INSECURE_TRANSPORT"] = "1"

from oauthlib.common import Request  # noqa: E402
from oauthlib.oauth2 import RequestValidator, Server  # noqa: E402
from oauthlib.oauth2.rfc6749 import errors  # noqa: E402
from oauthlib.oauth2.rfc6749.endpoints.metadata import MetadataEndpoint  # noqa: E402
from oauthlib.oauth2.rfc6749.grant_types.base import GrantTypeBase  # noqa: E402

DEVICE_GRANT = "urn:ietf:params:oauth:grant-type:device_code"


class State:
    """Everything the server remembers, behind one lock."""

    def __init__(self, user, client, resource_id, resource_secret, lifetime):
        self.lock = threading.Condition()
        self.user = user
        self.client = client
        self.resource = (resource_id, resource_secret)
        self.lifetime = lifetime
        self.codes = {}
        self.access = {}  # token -> {"user", "scopes", "expires", "active"}
        self.refresh = {}  # token -> {"user", "scopes", "live"}
        self.devices = {}  # device code -> {"user_code", "scopes", "approved", "interval"}
        self.slow_down = 0
        self.held = False
        self.counts = {}


class Validator(RequestValidator):
    def __init__(self, state):
        self.s = state

    # --- clients ------------------------------------------------------------------------
    def client_authentication_required(self, request, *args, **kwargs):
        # The introspection caller (Dovecot) authenticates with HTTP Basic; the desktop
        # client is public.
        return request.headers.get("Authorization", "").startswith("Basic ")

    def authenticate_client(self, request, *args, **kwargs):
        header = request.headers.get("Authorization", "")
        try:
            name, _, secret = base64.b64decode(header[6:]).decode().partition(":")
        except Exception:
            return False
        if (name, secret) != self.s.resource:
            return False
        request.client_id = name
        request.client = type("Client", (), {"client_id": name})()
        return True

    def authenticate_client_id(self, client_id, request, *args, **kwargs):
        if client_id != self.s.client:
            return False
        request.client = type("Client", (), {"client_id": client_id})()
        return True

    def validate_client_id(self, client_id, request, *args, **kwargs):
        return client_id == self.s.client

    def validate_redirect_uri(self, client_id, redirect_uri, request, *args, **kwargs):
        # RFC 8252: a loopback redirect on any port.
        parts = urllib.parse.urlsplit(redirect_uri)
        return parts.scheme == "http" and parts.hostname in ("127.0.0.1", "localhost", "::1")

    def get_default_redirect_uri(self, client_id, request, *args, **kwargs):
        return None

    def validate_response_type(self, client_id, response_type, client, request, *a, **k):
        return response_type == "code"

    def validate_grant_type(self, client_id, grant_type, client, request, *args, **kwargs):
        return grant_type in ("authorization_code", "refresh_token", DEVICE_GRANT)

    def validate_scopes(self, client_id, scopes, client, request, *args, **kwargs):
        return bool(scopes)

    def get_default_scopes(self, client_id, request, *args, **kwargs):
        return ["mail"]

    # --- authorization codes with PKCE --------------------------------------------------
    def is_pkce_required(self, client_id, request):
        return True

    def save_authorization_code(self, client_id, code, request, *args, **kwargs):
        with self.s.lock:
            self.s.codes[code["code"]] = {
                "redirect_uri": request.redirect_uri,
                "scopes": request.scopes,
                "challenge": request.code_challenge,
                "method": request.code_challenge_method,
            }

    def validate_code(self, client_id, code, client, request, *args, **kwargs):
        with self.s.lock:
            entry = self.s.codes.get(code)
        if entry is None:
            return False
        request.user = self.s.user
        request.scopes = entry["scopes"]
        return True

    def get_code_challenge(self, code, request):
        with self.s.lock:
            return self.s.codes.get(code, {}).get("challenge")

    def get_code_challenge_method(self, code, request):
        with self.s.lock:
            return self.s.codes.get(code, {}).get("method")

    def confirm_redirect_uri(self, client_id, code, redirect_uri, client, request, *a, **k):
        with self.s.lock:
            return self.s.codes.get(code, {}).get("redirect_uri") == redirect_uri

    def invalidate_authorization_code(self, client_id, code, request, *args, **kwargs):
        with self.s.lock:
            self.s.codes.pop(code, None)

    # --- tokens -------------------------------------------------------------------------
    def save_bearer_token(self, token, request, *args, **kwargs):
        with self.s.lock:
            scopes = token.get("scope", "").split()
            self.s.access[token["access_token"]] = {
                "user": request.user,
                "scopes": scopes,
                "expires": time.time() + token["expires_in"],
                "active": True,
            }
            if "refresh_token" in token:
                self.s.refresh[token["refresh_token"]] = {
                    "user": request.user, "scopes": scopes, "live": True}

    def validate_refresh_token(self, refresh_token, client, request, *args, **kwargs):
        with self.s.lock:
            entry = self.s.refresh.get(refresh_token)
            if entry is None or not entry["live"]:
                return False
            # Spent as it is checked, in one step: of two requests with the same refresh
            # token only the first gets new tokens.
            entry["live"] = False
            request.user = entry["user"]
            return True

    def get_original_scopes(self, refresh_token, request, *args, **kwargs):
        with self.s.lock:
            return self.s.refresh[refresh_token]["scopes"]

    def rotate_refresh_token(self, request):
        return True

    def revoke_token(self, token, token_type_hint, request, *args, **kwargs):
        with self.s.lock:
            if token in self.s.refresh:
                self.s.refresh[token]["live"] = False
            if token in self.s.access:
                self.s.access[token]["active"] = False

    def introspect_token(self, token, token_type_hint, request, *args, **kwargs):
        with self.s.lock:
            entry = self.s.access.get(token)
            if entry is None or not entry["active"] or entry["expires"] <= time.time():
                return None
            return {
                "scope": " ".join(entry["scopes"]),
                "client_id": self.s.client,
                "username": entry["user"],
                "email": entry["user"],
                "sub": entry["user"],
                "exp": int(entry["expires"]),
                "token_type": "Bearer",
            }


class DeviceCodeGrant(GrantTypeBase):
    """RFC 8628 section 3.4: the client polls with its device code until the user approved."""

    def __init__(self, validator, state):
        super().__init__(validator)
        self.s = state

    def create_token_response(self, request, token_handler):
        headers = self._get_default_headers()
        try:
            if not self.request_validator.authenticate_client_id(request.client_id, request):
                raise errors.InvalidClientError(request=request)
            with self.s.lock:
                entry = self.s.devices.get(request.device_code)
                if entry is None:
                    raise errors.InvalidGrantError(request=request)
                if self.s.slow_down > 0:
                    self.s.slow_down -= 1
                    entry["interval"] += 5
                    raise errors.CustomOAuth2Error("slow_down", request=request)
                if not entry["approved"]:
                    raise errors.CustomOAuth2Error("authorization_pending", request=request)
                del self.s.devices[request.device_code]
            request.user = self.s.user
            request.scopes = entry["scopes"]
        except errors.OAuth2Error as e:
            headers.update(e.headers)
            return headers, e.json, e.status_code
        token = token_handler.create_token(request, refresh_token=True)
        self.request_validator.save_token(token, request)
        return headers, json.dumps(token), 200


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("oauth: " + fmt % args + "\n")

    @property
    def base(self):
        return f"http://127.0.0.1:{self.server.server_port}"

    def answer(self, status, body, headers=None, content_type="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        for name, value in (headers or {}).items():
            if name.lower() not in ("content-length",):
                self.send_header(name, value)
        if not headers or "Content-Type" not in headers:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length", 0))
        return self.rfile.read(length).decode() if length else ""

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        s = self.server.state
        if parts.path == "/.well-known/openid-configuration":
            headers, body, status = self.server.metadata.create_metadata_response(
                self.base + self.path, "GET")
            return self.answer(status, body, headers)
        if parts.path == "/authorize":
            return self.authorize()
        if parts.path == "/test/counts":
            with s.lock:
                return self.answer(200, json.dumps(s.counts))
        self.answer(404, "{}")

    def authorize(self):
        uri = self.base + self.path
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
        if query.get("code_challenge_method") != "S256":
            return self.answer(400, "PKCE with S256 is required\n", content_type="text/plain")
        try:
            scopes, _ = self.server.oauth.validate_authorization_request(uri, "GET")
            headers, body, status = self.server.oauth.create_authorization_response(
                uri, "GET", scopes=scopes, credentials={"user": self.server.state.user})
        except errors.FatalClientError as e:
            return self.answer(e.status_code, e.json)
        except errors.OAuth2Error as e:
            return self.answer(e.status_code, e.json)
        self.answer(status, body or "", headers)

    def do_POST(self):
        parts = urllib.parse.urlsplit(self.path)
        s = self.server.state
        body = self.read_body()
        headers = {k: v for k, v in self.headers.items()}
        if parts.path == "/token":
            form = dict(urllib.parse.parse_qsl(body))
            with s.lock:
                kind = form.get("grant_type", "")
                s.counts[kind] = s.counts.get(kind, 0) + 1
                while s.held:
                    s.lock.wait()
            out_headers, out, status = self.server.oauth.create_token_response(
                self.base + self.path, "POST", body, headers)
            return self.answer(status, out, out_headers)
        if parts.path == "/introspect":
            out_headers, out, status = self.server.oauth.create_introspect_response(
                self.base + self.path, "POST", body, headers)
            return self.answer(status, out, out_headers)
        if parts.path == "/revoke":
            out_headers, out, status = self.server.oauth.create_revocation_response(
                self.base + self.path, "POST", body, headers)
            return self.answer(status, out or "", out_headers)
        if parts.path == "/device":
            return self.device(body)
        if parts.path.startswith("/test/"):
            return self.steer(parts)
        self.answer(404, "{}")

    def device(self, body):
        s = self.server.state
        form = dict(urllib.parse.parse_qsl(body))
        if form.get("client_id") != s.client:
            return self.answer(401, json.dumps({"error": "invalid_client"}))
        device_code = secrets.token_urlsafe(24)
        user_code = "%04d-%04d" % (secrets.randbelow(10000), secrets.randbelow(10000))
        with s.lock:
            s.devices[device_code] = {"user_code": user_code,
                                      "scopes": form.get("scope", "mail").split(),
                                      "approved": False, "interval": 1}
        self.answer(200, json.dumps({
            "device_code": device_code, "user_code": user_code,
            "verification_uri": self.base + "/device-login",
            "expires_in": 600, "interval": 1}))

    def steer(self, parts):
        s = self.server.state
        query = dict(urllib.parse.parse_qsl(parts.query))
        with s.lock:
            what = parts.path[len("/test/"):]
            if what == "expire":
                for entry in s.access.values():
                    entry["active"] = False
            elif what == "withdraw":
                for entry in s.refresh.values():
                    entry["live"] = False
                for entry in s.access.values():
                    entry["active"] = False
            elif what == "lifetime":
                s.lifetime = int(query["seconds"])
            elif what == "approve-device":
                for entry in s.devices.values():
                    entry["approved"] = True
            elif what == "slow-down":
                s.slow_down = int(query.get("count", 1))
            elif what == "hold":
                s.held = True
            elif what == "release":
                s.held = False
                s.lock.notify_all()
            else:
                return self.answer(404, "{}")
        self.answer(200, "{}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--user", required=True)
    parser.add_argument("--client", default="corvane-test")
    parser.add_argument("--resource", default="dovecot:introspection-secret",
                        help="ID:SECRET with which the mail server introspects tokens")
    parser.add_argument("--lifetime", type=int, default=3600)
    args = parser.parse_args()

    resource_id, _, resource_secret = args.resource.partition(":")
    state = State(args.user, args.client, resource_id, resource_secret, args.lifetime)
    validator = Validator(state)
    oauth = Server(validator, token_expires_in=lambda request: state.lifetime)
    oauth.grant_types[DEVICE_GRANT] = DeviceCodeGrant(validator, state)

    httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    httpd.daemon_threads = True
    base = f"http://127.0.0.1:{httpd.server_port}"
    httpd.state = state
    httpd.oauth = oauth
    httpd.metadata = MetadataEndpoint([oauth], {
        "issuer": base,
        "authorization_endpoint": base + "/authorize",
        "token_endpoint": base + "/token",
        "introspection_endpoint": base + "/introspect",
        "revocation_endpoint": base + "/revoke",
        "device_authorization_endpoint": base + "/device",
        "scopes_supported": ["mail", "offline_access"],
        "code_challenge_methods_supported": ["S256"],
        "token_endpoint_auth_methods_supported": ["none"],
        "grant_types_supported": ["authorization_code", "refresh_token", DEVICE_GRANT],
    })
    print(httpd.server_port, flush=True)
    httpd.serve_forever()


if __name__ == "__main__":
    main()
