"""The browser app over a mobile link: Chromium's DevTools emulate 4 Mbit/s down, 1 Mbit/s
up and 40 ms of latency (Network.emulateNetworkConditions, on the page and on its
service worker). Three figures against their targets:

- the first intro frame after navigation with a cold cache: its time and the bytes on
  the wire before it;
- the bytes on the wire in the first 30 s with no input at all;
- a question opened with a warm cache (the app was opened before and a reader went that
  way): the time from the tap on the question's row until every picture its page shows
  is in the page's files, and how much of that the reader sees, that is past the first
  frame of the question's page.

Bytes are DevTools' encodedDataLength: the body as sent plus the headers, counted for
every request of the page and of its service worker, whether it finished or not.
Run by bench/web_browser.sh, which serves the built site."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from browser import Browser  # noqa: E402

APP_URL = os.environ["PONDRIX_APP_URL"]
LINK = {"offline": False, "latency": 40, "downloadThroughput": 4_000_000 / 8,
        "uploadThroughput": 1_000_000 / 8}
QUIET_SECONDS = 30
# The question's wait is polled over DevTools, a tenth of a second at a time: below that
# the reader sees the page whole.
TARGETS = {"first_frame_bytes": 3_000_000, "quiet_bytes": 4_000_000, "visible_wait_ms": 100}


class WireBytes:
    """The bytes of every request on the wire, by the time DevTools saw them."""

    def __init__(self, browser):
        self.browser = browser
        self.chunks = {}  # request id -> [(timestamp, bytes)]
        self.finished = {}  # request id -> (timestamp, total bytes)
        self.navigation = None  # the timestamp of the page's own request
        browser.listeners.append(self.note)

    def note(self, message):
        method, params = message.get("method", ""), message.get("params", {})
        key = (message.get("sessionId", ""), params.get("requestId"))
        if method == "Network.requestWillBeSent" and params.get("type") == "Document":
            self.navigation = self.navigation or params["timestamp"]
        elif method == "Network.dataReceived":
            self.chunks.setdefault(key, []).append((params["timestamp"], params["encodedDataLength"]))
        elif method == "Network.loadingFinished":
            self.finished[key] = (params["timestamp"], params["encodedDataLength"])

    def until(self, timestamp):
        total = 0
        for key in set(self.chunks) | set(self.finished):
            done = self.finished.get(key)
            if done and done[0] <= timestamp:
                total += done[1]
            else:
                total += sum(n for t, n in self.chunks.get(key, []) if t <= timestamp)
        return total


def throttled_browser():
    b = Browser()
    b.throttle(LINK)
    return b


def cold_start_and_quiet_bytes():
    with throttled_browser() as b:
        wire = WireBytes(b)
        b.open(APP_URL)
        b.wait_until(lambda: b.evaluate(
            "performance.getEntriesByName('pondrix-first-frame').length > 0"), 120,
            "the first frame")
        first_ms = b.evaluate("performance.getEntriesByName('pondrix-first-frame')[0].startTime")
        started = wire.navigation
        while b.evaluate("performance.now()") < QUIET_SECONDS * 1000:
            time.sleep(0.5)
        b.evaluate("0")  # the events up to now
        return {"first_frame_ms": first_ms,
                "first_frame_bytes": wire.until(started + first_ms / 1000),
                "quiet_bytes": wire.until(started + QUIET_SECONDS)}


def scene(b):
    return (b.driver("scene") or "").strip()


def pictures_missing(b):
    """The pictures of the shown scene that are not in the page's files yet."""
    tree = [json.loads(line) for line in (b.driver("tree") or "").splitlines()]
    images = sorted({e["image"] for e in tree if e.get("image")})
    return b.evaluate(f"""{json.dumps(images)}.filter((p) => {{
        const full = p.startsWith('/') ? p : '/resources/' + p;
        return !Module.FS.analyzePath(full).exists && !Module.FS.analyzePath(p).exists;
    }})""")


def tap_and_settle(b, x, y, expected):
    b.tap(x, y)
    b.wait_for_scene(expected, 120)
    b.settle(120)


def warm_question_open():
    """The built-in package's first question, opened once, then opened again after a
    reload; the second opening is timed."""
    with throttled_browser() as b:
        b.open(APP_URL)
        for attempt in ("cold", "warm"):
            if attempt == "warm":
                b.reload()
            b.wait_until(lambda: scene(b) == "flair", 120, "the intro")
            b.wait_until(lambda: b.node_alpha("continue") >= 1, 120, "Continue")
            tap_and_settle(b, 389, 916, "index_menu2")
            tap_and_settle(b, 384, 400, "main_index")
            b.wait_until(lambda: not pictures_missing(b), 120, "the chapter index's pictures")
            began = time.monotonic()
            b.tap(384, 183)
            b.wait_until(lambda: scene(b) == "page1st", 120, "the question page")
            shown = time.monotonic()
            b.wait_until(lambda: not pictures_missing(b), 120, "the question's pictures")
            here = time.monotonic()
            if attempt == "cold":
                b.wait_for_scene("quespage", 60)
                b.settle(120)
        return {"question_ms": (here - began) * 1000,
                "visible_wait_ms": max(0.0, here - shown) * 1000}


def verdict(value, target):
    return "PASS" if value <= target else "SHORT"


def main():
    cold = cold_start_and_quiet_bytes()
    warm = warm_question_open()
    print(f"4 Mbit/s, cold cache: first intro frame {cold['first_frame_ms']:.0f} ms, "
          f"{cold['first_frame_bytes'] / 1e6:.2f} MB before it "
          f"(target <= {TARGETS['first_frame_bytes'] / 1e6:.1f} MB) "
          f"{verdict(cold['first_frame_bytes'], TARGETS['first_frame_bytes'])}")
    print(f"4 Mbit/s, no input: {cold['quiet_bytes'] / 1e6:.2f} MB in the first "
          f"{QUIET_SECONDS} s (target <= {TARGETS['quiet_bytes'] / 1e6:.1f} MB) "
          f"{verdict(cold['quiet_bytes'], TARGETS['quiet_bytes'])}")
    print(f"4 Mbit/s, warm cache: a question's pictures all here {warm['question_ms']:.0f} ms "
          f"after the tap, {warm['visible_wait_ms']:.0f} ms of it after the page was shown "
          f"(target <= {TARGETS['visible_wait_ms']} ms) "
          f"{verdict(warm['visible_wait_ms'], TARGETS['visible_wait_ms'])}")
    print(json.dumps({"mobile": {**cold, **warm}}))


if __name__ == "__main__":
    main()
