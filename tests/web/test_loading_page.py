"""The page of our own that the browser app shows from its first byte to its first frame:
the app's name and picture and a bar of the bytes of the script, the WebAssembly and the
first frame's data; a plain message when a file does not come (with a retry that loads
it), or when the browser lacks WebAssembly or WebGL (no retry: it would not help). Run by
tests/web/run_browser_tests.sh."""

import unittest

from browser import Browser
from test_browser import APP_URL, wait_for_intro

DATA_FILE = "*/app/pondrix.*.data"


def frames_shown(b):
    return b.evaluate("typeof window.pondrixFramesShown === 'function' ? "
                      "window.pondrixFramesShown() : 0")


def progress(b):
    width = b.evaluate("document.getElementById('progress').style.width") or "0%"
    return float(width.rstrip("%"))


def problem(b):
    return b.evaluate("document.getElementById('problem').textContent")


class LoadingPageTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")

    def test_the_page_shows_the_app_and_its_bytes_until_the_first_frame(self):
        with Browser() as b:
            b.hold(DATA_FILE)
            b.open(APP_URL)
            # The script and the WebAssembly come, the data waits: the bar stands part-way.
            b.wait_until(lambda: progress(b) >= 50 and b.held, 30, "the other files' bytes")
            self.assertLess(progress(b), 100)
            self.assertTrue(b.shown("#loading"))
            self.assertEqual(b.evaluate("document.querySelector('#loading h1').textContent"),
                             "Pondrix")
            self.assertTrue(b.evaluate("getComputedStyle(document.querySelector('#loading "
                                       ".picture')).backgroundImage.includes('data:image/png')"))
            self.assertFalse(b.shown("#problem"))
            self.assertEqual(frames_shown(b), 0)
            b.release()
            wait_for_intro(b)
            self.assertEqual(progress(b), 100)
            self.assertFalse(b.shown("#loading"), "the first frame takes the page away")

    def test_a_file_that_does_not_come_is_said_and_loaded_by_the_retry(self):
        with Browser() as b:
            b.hold(DATA_FILE)
            b.open(APP_URL)
            # evaluate() reads the events that came meanwhile, the paused request's too
            # (progress() evaluates as well).
            b.wait_until(lambda: b.evaluate("0") == 0 and b.held, 30, "the data's request")
            for _, ident in b.held:
                b.send("Fetch.failRequest", requestId=ident, errorReason="ConnectionReset")
            b.held = []
            b.wait_until(lambda: b.shown("#problem"), 30, "the message")
            self.assertIn("did not load", problem(b))
            self.assertTrue(b.shown("#retry"))
            self.assertEqual(frames_shown(b), 0)
            b.release()
            b.click_element("#retry")
            wait_for_intro(b)
            self.assertFalse(b.shown("#loading"))

    def test_a_browser_without_webassembly_or_webgl_is_told_so(self):
        cases = [
            # A browser without WebAssembly, as the page sees one.
            ("WebAssembly", [], "delete window.WebAssembly;"),
            # One whose WebGL is turned off: the app finds no way to draw.
            ("WebGL", ["--disable-webgl"], ""),
        ]
        for lacking, flags, before_page in cases:
            with self.subTest(lacking), Browser(flags=flags) as b:
                if before_page:
                    b.send("Page.addScriptToEvaluateOnNewDocument", source=before_page)
                b.open(APP_URL)
                b.wait_until(lambda: b.shown("#problem"), 60, "the message")
                self.assertIn(lacking, problem(b))
                self.assertFalse(b.shown("#retry"))
                self.assertEqual(frames_shown(b), 0)


if __name__ == "__main__":
    unittest.main()
