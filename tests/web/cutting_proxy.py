"""A proxy on 127.0.0.1 in front of the content service that passes every request
through, except that it cuts the connection halfway through the body of the paths it
is told to cut, sends the bodies of the paths it is told to pace a few bytes every
100 ms (a slow line), stalls on the paths it is told to stall on (after a share of the body,
or before the answer's head: the connection stays open and nothing more comes), and
answers the paths it is given answers for itself (a peer that replies otherwise than
ours). The page is opened through it, so the app's requests (to the page's own origin)
go through it too. With a prefix, it serves the service below that path, as a service
started with --base-path would be. Closed, it refuses every connection: the network is
gone."""

import http.server
import threading
import time
import urllib.error
import urllib.request


class CuttingProxy:
    def __init__(self, upstream, cut_suffixes=(), prefix="", answers=None, stalls=None,
                 paced_suffixes=(), pace_bytes=0):
        self.upstream = upstream.rstrip("/")
        self.prefix = prefix.rstrip("/")
        self.cut_suffixes = tuple(cut_suffixes)
        self.paced_suffixes = tuple(paced_suffixes)
        self.pace_bytes = pace_bytes
        self.answers = answers or {}  # path without its query: the body it is answered
        self.stalls = stalls or {}  # path suffix: the share of the body sent before stalling
        self.cut = []  # the paths that were cut off
        self.stalled = []  # the paths stalled on
        self.answered = []  # the requests answered from `answers`, path and query
        self.closing = threading.Event()
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if not self.path.startswith(proxy.prefix + "/"):
                    self.send_error(404)
                    return
                path = self.path[len(proxy.prefix):]
                share = next((v for k, v in proxy.stalls.items() if path.endswith(k)), None)
                if share == 0:
                    proxy.stalled.append(self.path)
                    proxy.closing.wait()
                    return
                if path.split("?")[0] in proxy.answers:
                    proxy.answered.append(path)
                    status, headers, body = 200, [], proxy.answers[path.split("?")[0]]
                else:
                    try:
                        with urllib.request.urlopen(proxy.upstream + path, timeout=30) as r:
                            status, headers, body = r.status, r.getheaders(), r.read()
                    except urllib.error.HTTPError as e:
                        status, headers, body = e.code, e.headers.items(), e.read()
                self.send_response(status)
                for name, value in headers:
                    if name.lower() not in ("connection", "transfer-encoding", "content-length"):
                        self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Connection", "close")
                self.end_headers()
                if self.path.endswith(proxy.cut_suffixes):
                    proxy.cut.append(self.path)
                    self.wfile.write(body[: len(body) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if share is not None:
                    proxy.stalled.append(self.path)
                    self.wfile.write(body[: int(len(body) * share)])
                    self.wfile.flush()
                    proxy.closing.wait()
                    self.close_connection = True
                    return
                if self.path.split("?")[0].endswith(proxy.paced_suffixes) and proxy.pace_bytes:
                    self.write_paced(body)
                    return
                self.wfile.write(body)

            def write_paced(self, body):
                try:
                    for at in range(0, len(body), proxy.pace_bytes):
                        self.wfile.write(body[at:at + proxy.pace_bytes])
                        self.wfile.flush()
                        time.sleep(0.1)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the app stopped the download

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/"

    def close(self):
        self.closing.set()
        self.server.shutdown()
        self.server.server_close()
