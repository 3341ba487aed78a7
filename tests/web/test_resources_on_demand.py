"""Resources on demand in the browser: the first frame comes with only the page, the
script, the WebAssembly and the first frame's data transferred, and a scene entered
before its pictures have arrived shows them once they do. The requests for the other
resources (res.<hash>.<ext> beside the page) are held back over DevTools' Fetch domain
until the test lets them go. Run by tests/web/run_browser_tests.sh."""

import os
import re
import time
import unittest

from browser import Browser
from pictures import Pictures
from test_browser import APP_URL, RESOURCES, WORK, scene, wait_for_intro

FIRST_FRAME_BYTES = 3_000_000
RESOURCE_FILES = "*/app/res.*"
QUESTIONS = "/resources/Free Ch Img/"
# The page, its three files, its manifest, and the icon the browser may ask for by itself.
FIRST_FRAME_FILES = re.compile(
    r"^(|index\.html|favicon\.ico|manifest\.json|pondrix\.[0-9a-f]{16}\.(js|wasm|data))$")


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
        # The page's own pictures are in it (data: addresses, no transfer).
        finished = [(url, n) for url, n in b.finished() if not url.startswith("data:")]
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
        # The browser fetches the manifest's icons by itself.
        icons = {i["src"] for i in b.evaluate("fetch('manifest.json').then(r => r.json())")["icons"]}
        b.wait_until(lambda: b.evaluate("0") == 0 and
                     [u for u in b.held_urls if file_name(u) not in icons], 30, "the app's fetches")
        asked = [file_name(u) for u in b.held_urls if file_name(u) not in icons]
        self.assertEqual(asked[0], first, b.held_urls)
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



def fetched_paths(b):
    """The resources' paths whose files the page fetched so far (from the network or its
    offline copy)."""
    names = b.evaluate("Object.fromEntries(Object.entries(PONDRIX_RESOURCES)"
                       ".map(([path, entry]) => [entry[0], path]))")
    return {names[file_name(url)] for url, _ in b.finished() if file_name(url) in names}


class ResourcesAsTheReaderGoesTest(unittest.TestCase):
    """What is fetched follows the reader: the screens the intro leads to after the first
    frame, the music after the first touch, the built-in package's question pages when
    its chapter index opens, a question's pondrixes and truth when the question opens."""

    def setUp(self):
        if not APP_URL:
            self.skipTest("run tests/web/run_browser_tests.sh")
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.browser.network()
        self.browser.open(APP_URL)

    def settled_fetches(self, b):
        """The fetched paths once no fetch has finished for two seconds."""
        last, deadline = -1, time.monotonic() + 120
        while time.monotonic() < deadline:
            now = len(b.finished())
            if now == last:
                return fetched_paths(b)
            last = now
            time.sleep(2)
        raise AssertionError("the fetches did not settle")

    def test_what_is_fetched_follows_the_reader(self):
        b = self.browser
        wait_for_intro(b)
        quiet = self.settled_fetches(b)
        self.assertIn("/resources/tmp back/newbdg.jpg", quiet)
        self.assertIn("/resources/Free Ch Img/Index Img/ch1.png", quiet)
        self.assertFalse([p for p in quiet if p.startswith(QUESTIONS) and "/Index Img/" not in p
                          or p.startswith("/resources/music/")], "nothing the intro does not lead to")
        b.tap(389, 916)
        b.wait_for_scene("index_menu2", 30)
        b.settle()  # the rows are listed
        b.tap(384, 400)
        b.wait_for_scene("main_index", 30)
        opened = self.settled_fetches(b)
        self.assertIn("/resources/music/BG_Music.mp3", opened, "the music after the first touch")
        for question in ("Zebra", "Lion", "turtle"):
            self.assertIn(QUESTIONS + question + "/home.png", opened)
        self.assertFalse([p for p in opened if p.endswith(("pdx1.png", "truth1.png"))],
                         "no pondrix nor truth before its question opens")
        b.tap(384, 183)
        b.wait_for_scene("page1st", 30)
        read = self.settled_fetches(b)
        self.assertIn(QUESTIONS + "Zebra/pdx6.png", read)
        self.assertIn(QUESTIONS + "Zebra/truth1.png", read)
        self.assertFalse([p for p in read if p.endswith("truth1.png") and "/Zebra/" not in p],
                         "only the opened question's truth")


if __name__ == "__main__":
    unittest.main()
