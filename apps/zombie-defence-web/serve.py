#!/usr/bin/env python3
"""Serves a built page folder on a free loopback port until stopped.

    serve.py PAGE_DIR [--port N]

Prints the page's address (http://127.0.0.1:PORT/) on a line of its own once
it serves. Loopback is a secure context, so the service worker and IndexedDB
work as they do on an https host.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        # A developer's rebuild is seen at the next load; the service worker
        # keeps its own copy for offline play.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("ZD_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page_dir")
    parser.add_argument("--port", type=int, default=0, help="0 (default): any free port")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page_dir, "index.html")):
        print(f"serve.py: {args.page_dir} holds no built page (index.html)", file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=args.page_dir)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
