"""A stand-in identity provider over HTTPS on 127.0.0.1.

/authorize?state=S&code=C answers 302 to the application's callback address with
that state and code; /script?... sends the page there from a script; every other
path is a plain page. Prints its port, then
serves until its standard input closes. With a third argument, it writes each
path asked for (with its query) to that file, one a line.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import urllib.parse

CALLBACK = "com.lumora.brimly.tessaro://auth/callback"
PAGE = b"<!doctype html><title>Sign in test</title><p>Sign in</p>"


REQUEST_LOG = None
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if REQUEST_LOG:
            with LOG_LOCK, open(REQUEST_LOG, "a") as log:
                log.write(self.path + "\n")
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/authorize":
            self.send_response(302)
            self.send_header("Location", CALLBACK + "?" + parts.query)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = PAGE
        if parts.path == "/script":
            target = json.dumps(CALLBACK + "?" + parts.query)
            body = ("<!doctype html><script>location.href = %s;</script>" % target).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    global REQUEST_LOG
    certificate, key = sys.argv[1:3]
    REQUEST_LOG = sys.argv[3] if len(sys.argv) > 3 else None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)

    def end_with_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_parent, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
