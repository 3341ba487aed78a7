"""The picture in its true proportions on a laptop's and a phone's screen: the 768x1024
content scaled by the smaller ratio and centred, bars of the backdrop colour beside it
(the page's own background, so the bars look the same before the first frame), touches
mapped through the same fit, and a touch on a bar doing nothing. Run by
tests/web/run_browser_tests.sh."""

import os
import subprocess
import unittest

from browser import Browser, fit_content
from pictures import Pictures
from test_browser import APP_URL, RESOURCES, WORK, scene, wait_for_intro

BACKDROP = (38, 60, 66)
SIZES = [(1366, 768), (390, 844)]


def pixel(png_file, x, y):
    out = subprocess.run(["convert", png_file, "-alpha", "off", "-format",
                          f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                          f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                         capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split(","))


class LetterboxTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL or not RESOURCES or not WORK:
            self.skipTest("run tests/web/run_browser_tests.sh")

    def bars(self, b, name):
        """The colours in the middle of each bar of the current screenshot."""
        width, height = b.evaluate("[window.innerWidth, window.innerHeight]")
        fx, fy, fw, fh = fit_content(width, height)
        shot = os.path.join(WORK, "letterbox", f"bars_{name}.png")
        os.makedirs(os.path.dirname(shot), exist_ok=True)
        with open(shot, "wb") as f:
            f.write(b.screenshot())
        points = ([(fx // 2, height // 2), (width - 1 - fx // 2, height // 2)] if fx >= 4 else
                  [(width // 2, fy // 2), (width // 2, height - 1 - fy // 2)])
        return [pixel(shot, x, y) for x, y in points]

    def test_the_content_keeps_its_proportions_between_bars(self):
        for width, height in SIZES:
            with self.subTest(f"{width}x{height}"), Browser(width, height) as b:
                b.open(APP_URL)
                self.assertEqual(b.evaluate("getComputedStyle(document.body).backgroundColor"),
                                 "rgb(%d, %d, %d)" % BACKDROP)
                wait_for_intro(b)
                shots = Pictures(b, RESOURCES, os.path.join(WORK, "letterbox", f"{width}x{height}"))
                shots.expect("01_flair", [("conti_but.png", "310x85", "+234+874")],
                             (248, 884, 50, 66), 0.03)
                for colour in self.bars(b, f"{width}x{height}_flair"):
                    for got, want in zip(colour, BACKDROP):
                        self.assertLessEqual(abs(got - want), 2, colour)
                # A tap on a bar, level with Continue, does nothing.
                fx, fy, fw, fh = fit_content(width, height)
                bar = (fx // 2, fy + 916 * fh // 1024) if fx >= 4 else (width // 2, fy // 2)
                b.tap_viewport(*bar)
                b.settle()
                self.assertEqual(scene(b), "flair")
                # Continue, in content units through the fit, leads on; the packages
                # screen shows its background in its place.
                b.tap(389, 916)
                b.wait_for_scene("index_menu2", 30)
                b.settle()
                shots.expect("02_index_menu2", [("tmp back/newbdg.jpg", "768x1024", "+0+0")],
                             (0, 250, 90, 400))


if __name__ == "__main__":
    unittest.main()
