"""Resources on demand in the browser: the first frame comes with only the page, the
script, the WebAssembly and the first frame's data transferred, and a scene entered
before its pictures have arrived shows them once they do. The requests for the other
resources (res.<hash>.<ext> beside the page) are held back over DevTools' Fetch domain
until the test lets them go. Run by tests/web/run_browser_tests.sh."""

import os
import re
import unittest

from browser import Browser
from pictures import Pictures
from test_browser import APP_URL, RESOURCES, WORK, scene, wait_for_intro

FIRST_FRAME_BYTES = 3_000_000
RESOURCE_FILES = "*/app/res.*"
# The page, its three files, and the icon the browser asks for by itself.
FIRST_FRAME_FILES = re.compile(
    r"^(|index\.html|favicon\.ico|pondrix\.[0-9a-f]{16}\.(js|wasm|data))$")


def file_name(url):
    return url.split("?")[0].rsplit("/", 1)[-1]


def frames_shown(b):
    return b.evaluate("typeof window.pondrixFramesShown === 'function' ? "
                      "window.pondrixFramesShown() : 0")


class ResourcesOnDemandTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL or not RESOURCES or not WORK:
            self.skipTest("run tests/web/run_browser_tests.sh")
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.browser.network()
        self.browser.hold(RESOURCE_FILES)
        self.browser.open(APP_URL)

    def test_the_first_frame_needs_only_the_intros_files(self):
        b = self.browser
        b.wait_until(lambda: frames_shown(b) > 0, 60, "the first frame")
        finished = b.finished()
        names = sorted(file_name(url) for url, _ in finished)
        self.assertTrue(all(FIRST_FRAME_FILES.match(n) for n in names), names)
        self.assertEqual(len([n for n in names if n.startswith("pondrix.")]), 3, names)
        transferred = sum(n for _, n in finished)
        self.assertLessEqual(transferred, FIRST_FRAME_BYTES, finished)
        # The rest is asked for after the first frame, in the background, in the order
        # the next scenes need them: nothing went ahead of the packages screen's
        # background (the music, which the app loads at start, comes last).
        b.wait_until(lambda: b.evaluate("0") == 0 and b.held, 30, "the background fetches")
        order = b.evaluate("Object.keys(PONDRIX_RESOURCES)")
        self.assertEqual(order[0], "/resources/tmp back/newbdg.jpg")
        self.assertEqual(order[-1], "/resources/music/BG_Music.mp3")
        first = b.evaluate("PONDRIX_RESOURCES['/resources/tmp back/newbdg.jpg'][0]")
        self.assertEqual(file_name(b.held_urls[0]), first, b.held_urls)
        # The intro is drawn right from those files alone, Continue included.
        wait_for_intro(b)
        shots = Pictures(b, RESOURCES, os.path.join(WORK, "on_demand"))
        shots.expect("01_flair", [("conti_but.png", "310x85", "+234+874")], (248, 884, 50, 66), 0.03)
        self.assertFalse(any(file_name(url).startswith("res.") for url, _ in b.finished()))

    def test_a_scene_entered_before_its_pictures_arrive_shows_them_when_they_do(self):
        b = self.browser
        wait_for_intro(b)
        b.tap(389, 916)
        b.wait_for_scene("index_menu2", 30)
        b.settle()
        # Laid out as it will look: the background has its place and size already ...
        self.assertEqual(b.node("background"), (0, 0, 768, 1024))
        shots = Pictures(b, RESOURCES, os.path.join(WORK, "on_demand"))
        layers = [("tmp back/newbdg.jpg", "768x1024", "+0+0")]
        region = (0, 250, 90, 400)  # left of the package's card
        self.assertGreater(shots.distortion_now("02_index_menu2_waiting", layers, region), 0.1)
        # ... and drawn on the frames after it arrives, with nothing else happening.
        b.release()
        shots.expect("02_index_menu2", layers, region, timeout=30)
        self.assertEqual(scene(b), "index_menu2")


if __name__ == "__main__":
    unittest.main()
