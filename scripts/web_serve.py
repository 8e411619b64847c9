#!/usr/bin/env python3
"""Serves the built page (build/web/site) on 127.0.0.1 as a real host would: the brotli or
gzip copy the build made when the browser takes it (Content-Encoding, Vary), the wasm as
application/wasm so it compiles while it streams, ETags, and cache headers (the page, its
script, wasm, assets and service worker are checked again on every visit: their names stay the
same from build to build; the icons keep a day).

    web_serve.py SITE_DIR [PORT]     (PORT 0: any free one; the address is printed)
"""
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if os.environ.get("PAPERDOOR_SERVE_LOG"):
            super().log_message(fmt, *args)

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def serve(self, body):
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "index.html"
        path = os.path.realpath(os.path.join(self.site, name))
        if (not path.startswith(self.site + os.sep) or not os.path.isfile(path)
                or path.endswith((".br", ".gz"))):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        accepts = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        encoding, sent = None, path
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepts and os.path.isfile(path + ext):
                encoding, sent = enc, path + ext
                break
        with open(sent, "rb") as f:
            data = f.read()
        etag = '"%s"' % hashlib.sha256(data).hexdigest()[:20]
        cache = "public, max-age=86400" if path.endswith(".png") else "no-cache"
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", cache)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", cache)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(data)


def main():
    Handler.site = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print(f"web: serving on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
