#!/usr/bin/env python3
"""Serves the browser build's site as a static host should (scripts/web serve runs it).

    web_server.py SITE HOST PORT     PORT 0 takes a free one; the first line printed names the address

- Every file has a brotli (.br) and a gzip (.gz) copy beside it, written by scripts/web; the best one the
  browser accepts is sent with Content-Encoding, and the original's Content-Type.
- Files whose names carry a hash of their content (name.0123456789abcdef.ext) never change: cached for a
  year as immutable. Everything else (index.html, the manifest, the service worker, the icons) is
  revalidated on every load, which costs a short 304 when it has not changed.
- Cross-origin isolation, so the game's clock (performance.now) is fine enough to time frames.
"""

import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".webp": "image/webp",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# The compressed copies scripts/web writes, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
HASHED = re.compile(r"\.[0-9a-f]{16}\.[a-z0-9]+$")
IMMUTABLE = "public, max-age=31536000, immutable"


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or "").split(","):
        fields = part.strip().split(";")
        name = fields[0].strip().lower()
        quality = 1.0
        for parameter in fields[1:]:
            key, _, value = parameter.strip().partition("=")
            if key.strip() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            accepted.add(name)
    return accepted


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if os.environ.get("COREBREAKER_SERVE_LOG"):
            super().log_message(format, *args)

    def do_HEAD(self):
        self.respond(send_body=False)

    def do_GET(self):
        self.respond(send_body=True)

    def local_file(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        parts = [part for part in path.split("/") if part not in ("", ".")]
        if any(part == ".." for part in parts):
            return None
        full = os.path.join(self.site, *parts)
        return full if os.path.isfile(full) else None

    def chosen_variant(self, full):
        """The file to send and its coding: a compressed copy when the browser takes one."""
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in accepted and os.path.isfile(full + suffix):
                return full + suffix, coding
        return full, None

    def respond(self, send_body):
        full = self.local_file()
        if full is None or full.endswith((".br", ".gz")):
            self.send_plain(404, "not found\n", send_body)
            return
        sent, coding = self.chosen_variant(full)
        stat = os.stat(sent)
        etag = f'"{stat.st_size:x}-{int(stat.st_mtime_ns):x}{"-" + coding if coding else ""}"'
        name = os.path.basename(full)
        headers = {
            "Content-Type": TYPES.get(os.path.splitext(name)[1], "application/octet-stream"),
            "Cache-Control": IMMUTABLE if HASHED.search(name) else "no-cache",
            "ETag": etag,
            "Last-Modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
            "Vary": "Accept-Encoding",
            "Cross-Origin-Opener-Policy": "same-origin",
            "Cross-Origin-Embedder-Policy": "require-corp",
        }
        if coding:
            headers["Content-Encoding"] = coding
        if etag in [tag.strip() for tag in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            for key, value in headers.items():
                self.send_header(key, value)
            self.end_headers()
            return
        self.send_response(200)
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if send_body:
            with open(sent, "rb") as body:
                self.copyfile(body)

    def copyfile(self, body):
        while chunk := body.read(64 * 1024):
            self.wfile.write(chunk)

    def send_plain(self, status, text, send_body):
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if send_body:
            self.wfile.write(data)


def main():
    site, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    SiteHandler.site = os.path.abspath(site)
    server = http.server.ThreadingHTTPServer((host, port), SiteHandler)
    server.daemon_threads = True
    print(f"serving {SiteHandler.site} on port {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
