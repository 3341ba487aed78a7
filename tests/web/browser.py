"""Debian's Chromium, headless, driven over its DevTools protocol: the browser tests'
only way in. Touches go in as Input.dispatchTouchEvent, answers come out of the page's
pondrix(line) driver function, pictures out of Page.captureScreenshot. A browser has
one tab to begin with and may open more in the same profile. Every wait is bounded in
time."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket  # Debian's python3-websocket

CONTENT_W, CONTENT_H = 768, 1024


class BrowserError(Exception):
    pass


def fit_content(width, height):
    """Where the app puts its 768x1024 content in an output of width by height
    (platform/backends/sdl/content_fit.cpp): scaled by the smaller ratio, rounded to
    whole pixels, centred between bars. (x, y, w, h)."""
    scale = min(width / CONTENT_W, height / CONTENT_H)
    w = min(width, int(CONTENT_W * scale + 0.5))
    h = min(height, int(CONTENT_H * scale + 0.5))
    return (width - w) // 2, (height - h) // 2, w, h


class Page:
    """One tab of the browser, over its own DevTools connection."""

    def __init__(self, socket_url, width, height):
        self.console = []
        self._next_id = 0
        self._events = []
        self.requested = {}  # Network request id -> URL, once network() is on
        self.received = {}  # Network request id -> bytes on the wire, once finished
        self.held = []  # (worker session or None, Fetch request id) paused by hold()
        self.held_urls = []  # their URLs, in the order they were asked for
        self.listeners = []  # called with every event, the workers' ones too
        self.conditions = None  # the network's emulated conditions, once throttle() set them
        self.hold_patterns = None  # the Fetch patterns held, once hold() set them
        self.workers = []  # the sessions of the page's workers, its service worker among them
        self._attaching = False
        self.ws = websocket.create_connection(socket_url, timeout=30, suppress_origin=True)
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        self.resize(width, height)

    def resize(self, width, height):
        """The viewport of a device of this size (a rotation swaps the two)."""
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=True)

    def close(self):
        self.ws.close()

    def to_front(self):
        """Makes this the tab shown: a tab behind another draws no frames (the browser
        holds its animation callbacks)."""
        self.send("Page.bringToFront")


    def _note(self, message):
        method, params = message.get("method", ""), message.get("params", {})
        for listen in self.listeners:
            listen(message)
        if method == "Target.attachedToTarget":
            self._worker_attached(params)
        elif method == "Target.detachedFromTarget" and params.get("sessionId") in self.workers:
            self.workers.remove(params["sessionId"])
        if method == "Fetch.requestPaused":
            self.held.append((message.get("sessionId"), params["requestId"]))
            self.held_urls.append(params["request"]["url"])
        if message.get("sessionId"):
            return  # a worker's: only the listeners hear it
        if method == "Network.requestWillBeSent":
            self.requested[params["requestId"]] = params["request"]["url"]
        elif method == "Network.loadingFinished":
            self.received[params["requestId"]] = params["encodedDataLength"]
        if message.get("method", "").startswith("Page."):
            self._events.append(message["method"])  # what open() and reload() wait for
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))

    def post(self, method, session=None, **params):
        """Sends a command without waiting for its answer; the command's id."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        return self._next_id

    def send(self, method, timeout=60, **params):
        ident = self.post(method, **params)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise BrowserError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._note(message)
        raise BrowserError(f"{method}: no answer in {timeout} s")

    def network(self):
        """From now on every request and the bytes it took are noted (requested,
        received), with the browser's cache off, as on a first visit."""
        self.send("Network.enable")
        self.send("Network.setCacheDisabled", cacheDisabled=True)

    def throttle(self, conditions):
        """Emulates a network of these conditions (Network.emulateNetworkConditions) for
        the page and for every worker of it, its service worker among them."""
        self.conditions = conditions
        self.send("Network.enable")
        self.send("Network.emulateNetworkConditions", **conditions)
        for session in self.workers:
            self.post("Network.enable", session)
            self.post("Network.emulateNetworkConditions", session, **conditions)
        self._attach_workers()

    def _attach_workers(self):
        """The page's workers are attached as they start, and held until they have what
        throttle() and hold() set for the page."""
        if not self._attaching:
            self._attaching = True
            self.send("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True,
                      flatten=True)

    def _worker_attached(self, params):
        session = params["sessionId"]
        self.workers.append(session)
        if self.conditions is not None:
            self.post("Network.enable", session)
            self.post("Network.emulateNetworkConditions", session, **self.conditions)
        if self.hold_patterns is not None:
            self.post("Fetch.enable", session, patterns=self.hold_patterns)
        self.post("Runtime.runIfWaitingForDebugger", session)

    def hold(self, url_pattern):
        """Requests whose URL matches the pattern wait (in held) until release(): the
        page's and its workers' (the service worker fetches for the page)."""
        self.hold_patterns = [{"urlPattern": url_pattern, "requestStage": "Request"}]
        self.send("Fetch.enable", patterns=self.hold_patterns)
        for session in self.workers:
            self.post("Fetch.enable", session, patterns=self.hold_patterns)
        self._attach_workers()

    def _continue(self, session, ident):
        if session:
            self.post("Fetch.continueRequest", session, requestId=ident)
        else:
            try:
                self.send("Fetch.continueRequest", requestId=ident)
            except BrowserError:
                pass  # let go with the domain already

    def release(self):
        """Lets the held requests go on, and the later ones pass."""
        self.hold_patterns = None
        self.send("Fetch.disable")
        for session in self.workers:
            self.post("Fetch.disable", session)
        while self.held:
            held, self.held = self.held, []
            for session, ident in held:
                self._continue(session, ident)
            self.evaluate("0")  # the events up to now: more may have been paused meanwhile

    def finished(self):
        """(URL, bytes) of the requests that have finished so far."""
        self.evaluate("0")
        return [(self.requested.get(i, ""), n) for i, n in self.received.items()]

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def _wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        while method not in self._events:
            if time.monotonic() > deadline:
                raise BrowserError(f"no {method} in {timeout} s")
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            self._note(json.loads(self.ws.recv()))
        self._events.remove(method)

    def open(self, url):
        """Navigates and returns once the page has loaded."""
        self._events.clear()
        self.send("Page.navigate", url=url)
        self._wait_event("Page.loadEventFired")

    def reload(self):
        self._events.clear()
        self.send("Page.reload", ignoreCache=False)
        self._wait_event("Page.loadEventFired")

    def driver(self, line):
        """The page's answer to one driver line (None before the app has started)."""
        return self.evaluate(
            f"typeof window.pondrix === 'function' ? window.pondrix({json.dumps(line)}) : null")

    def wait_until(self, check, timeout=30, what="the condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = check()
            except BrowserError:
                value = None  # the page is being replaced (a reload it asked for itself)
            if value:
                return value
            time.sleep(0.1)
        raise BrowserError(f"timed out after {timeout} s waiting for {what}; console: "
                           + " | ".join(self.console[-10:]))

    def wait_for_scene(self, name, timeout=30):
        self.wait_until(lambda: (self.driver("scene") or "").strip() == name, timeout,
                        f"scene {name}")

    def settle(self, timeout=30):
        self.wait_until(lambda: (self.driver("settle") or "").strip() == "idle", timeout,
                        "the app to settle")

    def _viewport(self):
        return self.evaluate("[window.innerWidth, window.innerHeight]")

    def fit(self):
        """Where the app puts its content in the viewport: (x, y, w, h)."""
        return fit_content(*self._viewport())

    def _point(self, x, y):
        fx, fy, fw, fh = self.fit()
        return {"x": fx + x * fw / CONTENT_W, "y": fy + y * fh / CONTENT_H, "id": 1}

    def tap_viewport(self, x, y):
        """A finger down and up at viewport point (x, y), wherever the content is."""
        self.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "id": 1}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def tap(self, x, y):
        """A finger down and up at content point (x, y)."""
        point = self._point(x, y)
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def drag(self, x1, y1, x2, y2, steps=8):
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[self._point(x1, y1)])
        for i in range(1, steps + 1):
            x = x1 + (x2 - x1) * i / steps
            y = y1 + (y2 - y1) * i / steps
            self.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[self._point(x, y)])
            time.sleep(0.02)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def touch_for(self, x, y, seconds):
        """A finger kept down at (x, y), then lifted."""
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[self._point(x, y)])
        time.sleep(seconds)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def node(self, name):
        """The bounds (x, y, w, h) of the first node of the display tree with this name."""
        for line in (self.driver("tree") or "").splitlines():
            entry = json.loads(line)
            if entry.get("name") == name:
                return entry["x"], entry["y"], entry["w"], entry["h"]
        raise BrowserError(f"no node {name} on screen")

    def node_alpha(self, name):
        """The opacity of the first node of the display tree with this name; 0 when there
        is none."""
        for line in (self.driver("tree") or "").splitlines():
            entry = json.loads(line)
            if entry.get("name") == name:
                return entry["alpha"]
        return 0

    def tap_node(self, name):
        x, y, w, h = self.node(name)
        self.tap(x + w / 2, y + h / 2)

    def click_element(self, selector):
        """A mouse click in the middle of the page's element (the loading page's buttons)."""
        x, y = self.evaluate(f"""(() => {{
            const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def shown(self, selector):
        """Whether the page's element is on screen (not hidden, nor inside a hidden one)."""
        return self.evaluate(f"""(() => {{
            const e = document.querySelector({json.dumps(selector)});
            return !!e && e.getClientRects().length > 0;
        }})()""")

    def page_urls(self):
        return [t["url"] for t in self.send("Target.getTargets")["targetInfos"]
                if t["type"] == "page"]

    def screenshot(self):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        return base64.b64decode(data)


class Browser(Page):
    """Debian's Chromium in a profile of its own, and its first tab."""

    def __init__(self, width=576, height=768, chromium=None, flags=()):
        self.profile = tempfile.mkdtemp(prefix="pondrix-chromium-")
        self.size = (width, height)
        binary = chromium or os.environ.get("PONDRIX_CHROMIUM") or shutil.which("chromium")
        if not binary:
            raise BrowserError("chromium is not installed")
        self.process = subprocess.Popen(
            [binary, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update",
             # Loopback only: any other host name resolves to nothing.
             "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
             f"--user-data-dir={self.profile}", f"--window-size={width},{height}", *flags,
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.port = self._debugging_port()
        self.tabs = []
        super().__init__(self._page_socket(), width, height)

    def _debugging_port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(active):
                with open(active) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            if self.process.poll() is not None:
                raise BrowserError("chromium exited at start")
            time.sleep(0.05)
        raise BrowserError("chromium did not open its debugging port")

    def _page_socket(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return t["webSocketDebuggerUrl"]
        raise BrowserError("no page in chromium")

    def new_tab(self):
        """Another tab of the same profile (its storage, its service worker)."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank",
                                         method="PUT")
        with urllib.request.urlopen(request, timeout=10) as r:
            target = json.load(r)
        tab = Page(target["webSocketDebuggerUrl"], *self.size)
        self.tabs.append(tab)
        return tab

    def close(self):
        try:
            for tab in self.tabs:
                tab.close()
            super().close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
