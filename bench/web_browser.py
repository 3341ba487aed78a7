"""Browser figures of the web build, in Debian's Chromium on this machine's software
GL: the time from navigation to the first intro frame with a cold cache and the bytes
transferred before it, and the mean frame cost of every scene against the 30 fps
budget. Run by bench/web_browser.sh, which serves the built site."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from browser import Browser  # noqa: E402

APP_URL = os.environ["PONDRIX_APP_URL"]
BUDGET_MS = 1000 / 30

# Every scene, opened with the driver's go (the built-in package's first question).
SCENES = [
    ("flair", []),
    ("index_menu2", []),
    ("main_index", ['set blk_nm "2013free"']),
    ("page1st", ['set blk_nm "2013free"', "set question_index 1"]),
    ("quespage", ['set blk_nm "2013free"', "set question_index 1"]),
    ("truth_disp", ['set blk_nm "2013free"', "set question_index 1"]),
    ("truthpage2", ['set blk_nm "2013free"', "set question_index 1"]),
    ("pdx_contest_form", []),
    ("web_view_load", []),
    ("info_page", []),
]


def first_frame(b):
    b.open(APP_URL)
    b.wait_until(lambda: b.evaluate(
        "performance.getEntriesByName('pondrix-first-frame').length > 0"), 60, "the first frame")
    return b.evaluate("""(() => {
        const at = performance.getEntriesByName('pondrix-first-frame')[0].startTime;
        const nav = performance.getEntriesByType('navigation')[0];
        let bytes = nav ? nav.transferSize : 0;
        for (const r of performance.getEntriesByType('resource'))
          if (r.responseEnd <= at) bytes += r.transferSize;
        return {ms: at, bytes: bytes};
    })()""")


def scene_frames(b):
    figures = {}
    for name, setup in SCENES:
        for line in setup:
            b.driver(line)
        b.driver(f"go {name}")
        b.wait_until(lambda: (b.driver("scene") or "").strip() == name, 30, name)
        time.sleep(2.5)  # a full window of recent frames of this scene alone
        figures[name] = b.evaluate("window.pondrixFrameMs()")
    return figures


def install_frames(b, lines, until):
    """The longest gap between the browser's animation frames while an archive of the
    "sea" package is downloaded, extracted (in steps) and imported, and how long that
    took."""
    b.evaluate("""(() => {
        window.benchGaps = [];
        let last = performance.now();
        const step = (t) => { window.benchGaps.push(t - last); last = t;
                              if (window.benchGaps.length < 100000) requestAnimationFrame(step); };
        requestAnimationFrame(step);
    })()""")
    for line in lines:
        b.driver(line)
    began = time.monotonic()
    b.wait_until(lambda: (b.driver("scene") or "").strip() == until, 60, until)
    took = time.monotonic() - began
    return b.evaluate("Math.max(...window.benchGaps.slice(1))"), took


INSTALLS = [
    ("the sea package's index archive",
     ['set blk_nm "sea"', 'set block_name_send "sea"', "set go_from 2", "go new_index"],
     "main_index"),
    ("its first question archive", ["set zip_index 1", "set go_from 3", "go new_index"], "page1st"),
]


def main():
    with Browser() as b:
        start = first_frame(b)
        print(f"first intro frame after navigation (cold cache): {start['ms']:.0f} ms, "
              f"{start['bytes'] / 1e6:.2f} MB transferred before it (target <= 1000 ms, <= 3 MB)")
        for name, ms in scene_frames(b).items():
            print(f"frame {name:18s} {ms:6.2f} ms = {100 * ms / BUDGET_MS:5.1f} % of the 30 fps budget"
                  " (target <= 50 %)")
        for what, lines, until in INSTALLS:
            gap, took = install_frames(b, lines, until)
            print(f"installing {what} ({took:.1f} s): longest gap between the browser's "
                  f"frames {gap:.0f} ms (a 30 fps frame is {BUDGET_MS:.0f} ms)")
    print(json.dumps({"first_frame": start}))


if __name__ == "__main__":
    main()
