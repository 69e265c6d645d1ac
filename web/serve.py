#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1, sending the precompressed copy of a file (NAME.br or
NAME.gz beside it) with its Content-Encoding when the browser accepts that encoding.

  web/serve.py FOLDER [PORT]"""
import email.utils
import functools
import http.server
import os
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}
    encodings = (("br", ".br"), ("gzip", ".gz"))

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            accepted = {token.split(";")[0].strip() for token in self.headers.get("Accept-Encoding", "").split(",")}
            for name, suffix in self.encodings:
                if name in accepted and os.path.isfile(path + suffix):
                    return self.send_encoded(path + suffix, self.guess_type(path), name)
        return super().send_head()

    def send_encoded(self, file, content_type, encoding):
        f = open(file, "rb")
        stat = os.fstat(f.fileno())
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    f.close()
                    self.send_response(304)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f


def start(folder, port=0):
    """A server on its own thread; server_address[1] is its port, shutdown() and server_close() stop it."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    print(f"serving {folder} on http://127.0.0.1:{port}/", flush=True)
    http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder)).serve_forever()
