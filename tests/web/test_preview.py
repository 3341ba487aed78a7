"""pondrix-content preview read in Chromium as an author reads a package before it is
published: the package is listed and opens in the browser app that the preview
serves. The author then fixes a caption and previews again at the same address: the
page, reloaded, offers the new version at the next tap, and reads it. The tool, the
built site and the demo's authors' folders are given by tests/web/run_browser_tests.sh
(PONDRIX_CONTENT, PONDRIX_SITE, PONDRIX_DEMO_SOURCES)."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from browser import Browser
from test_browser import scene, state, requests, wait_for_intro

CONTENT = os.environ.get("PONDRIX_CONTENT", "")
SITE = os.environ.get("PONDRIX_SITE", "")
SOURCES = os.environ.get("PONDRIX_DEMO_SOURCES", "")
FIRST_CAPTION = "Why is the sky blue ?"
FIXED_CAPTION = "Why is the sky so blue?"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def texts(b):
    return [e["text"] for e in map(json.loads, b.driver("tree").splitlines()) if e["text"]]


class Preview:
    """The tool's preview of one folder, its temporary folder in `temp`."""

    def __init__(self, folder, port, temp):
        self.process = subprocess.Popen(
            [CONTENT, "preview", folder, "--port", str(port), "--app", SITE],
            stdout=subprocess.PIPE, text=True, env=dict(os.environ, TMPDIR=temp))
        self.line = self.process.stdout.readline().strip()

    def stop(self):
        self.process.send_signal(2)  # Ctrl-C
        out, _ = self.process.communicate(timeout=30)
        self.process.stdout.close()
        return self.process.returncode, out


class PreviewTest(unittest.TestCase):
    def setUp(self):
        if not (CONTENT and SITE and SOURCES):
            self.skipTest("PONDRIX_CONTENT, PONDRIX_SITE and PONDRIX_DEMO_SOURCES are not set")
        self.work = tempfile.mkdtemp(prefix="pondrix-preview-test-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.temp = os.path.join(self.work, "temp")
        os.mkdir(self.temp)
        # The demo's sky folder without its page texts, which would only slow this down.
        self.folder = os.path.join(self.work, "sky")
        shutil.copytree(os.path.join(SOURCES, "sky"), self.folder,
                        ignore=shutil.ignore_patterns("*_words.txt"))
        self.browser = Browser()
        self.addCleanup(self.browser.close)

    def go(self, x, y, expected, timeout=60):
        self.browser.tap(x, y)
        self.browser.wait_for_scene(expected, timeout)
        self.browser.settle(timeout)

    def open_the_package(self):
        b = self.browser
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        b.settle()
        b.drag(384, 900, 384, 200)
        b.drag(384, 900, 384, 200)
        self.go(384, 450, "main_index")
        self.assertEqual(state(b)["blk_nm"], "sky")

    def preview(self, port):
        p = Preview(self.folder, port, self.temp)
        self.assertRegex(p.line, r'^preview of "sky" at http://127\.0\.0\.1:\d+/app/$')
        return p, p.line.split(" at ")[1]

    def test_an_author_reads_the_preview_then_the_fix_at_the_same_address(self):
        port = free_port()
        first, url = self.preview(port)
        self.browser.open(url)
        self.open_the_package()
        self.assertIn(FIRST_CAPTION, texts(self.browser))
        code, out = first.stop()
        self.assertEqual(code, 0, out)
        self.assertEqual(os.listdir(self.temp), [], "the preview's data folder is removed")

        with open(os.path.join(self.folder, "q1", "question.txt"), "w") as caption:
            caption.write(FIXED_CAPTION + "\n")
        second, _ = self.preview(port)
        self.addCleanup(second.stop)
        b = self.browser
        requests(b)
        b.reload()
        self.open_the_package()
        fetched = [r["url"] for r in requests(b)]
        self.assertTrue(any(u.endswith("sky/sky_index.zip") for u in fetched), fetched)
        self.assertIn(FIXED_CAPTION, texts(b))
        self.assertNotIn(FIRST_CAPTION, texts(b))


if __name__ == "__main__":
    unittest.main()
