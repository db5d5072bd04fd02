#!/usr/bin/env python3
"""The update host of the end-to-end tests: HTTPS on 127.0.0.1 (an ephemeral port), a certificate
signed by the test's own certificate authority, files from one directory, and a few hostile ways
of answering, chosen by the first part of the path:

  /<file>                 the file, with its Content-Length
  /nolength/<file>        the file without a Content-Length (the connection's end ends it)
  /cut/<file>             the full Content-Length, half the body, then the connection is cut
  /slow/<file>            the file in 32 KiB pieces, a tenth of a second apart
  /redirect/<file>        302 to https://…/<file>
  /redirect-http/<file>   302 to http://…/<file>
  /huge                   a Content-Length of 10 GiB, and zeros
  /endless                zeros without end, and no Content-Length
  /status/<code>          that status and nothing else

Usage: server.py ROOT CERT KEY LOG. Prints the port on its first line, then serves until killed.
Every request is logged as "<path> accept=<Accept header>".
"""
import http.server
import os
import ssl
import sys
import time

root, cert, key, log_path = sys.argv[1:5]
log = open(log_path, "a", buffering=1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def file(self, name):
        path = os.path.realpath(os.path.join(root, name))
        if not path.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_body(self, body, length=True):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, scheme, rest):
        host, port = self.server.server_address[:2]
        self.send_response(302)
        self.send_header("Location", f"{scheme}://{host}:{port}/{rest}")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        log.write(f"{self.path} accept={self.headers.get('Accept', '')}\n")
        parts = self.path.lstrip("/").split("/", 1)
        kind, rest = (parts[0], parts[1]) if len(parts) == 2 else (parts[0], "")
        try:
            if kind == "status":
                self.send_response(int(rest))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "redirect":
                self.redirect("https", rest)
            elif kind == "redirect-http":
                self.redirect("http", rest)
            elif kind == "huge":
                self.send_response(200)
                self.send_header("Content-Length", str(10 * 1024**3))
                self.end_headers()
                for _ in range(4096):
                    self.wfile.write(b"\0" * 65536)
            elif kind == "endless":
                self.send_response(200)
                self.end_headers()
                while True:
                    self.wfile.write(b"\0" * 65536)
            elif kind in ("nolength", "cut", "slow"):
                body = self.file(rest)
                if body is None:
                    return self.send_error(404)
                if kind == "nolength":
                    self.send_body(body, length=False)
                elif kind == "cut":
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body[: len(body) // 2])
                    self.wfile.flush()
                    self.connection.shutdown(2)
                else:
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    for at in range(0, len(body), 32768):
                        self.wfile.write(body[at : at + 32768])
                        self.wfile.flush()
                        time.sleep(0.1)
            else:
                body = self.file(self.path.lstrip("/"))
                if body is None:
                    return self.send_error(404)
                self.send_body(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
