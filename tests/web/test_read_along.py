"""Read-along in the browser, by touch events alone: the built-in question page offers
"read to me", whose tap plays the page's voice under which the music steps back, while
the marker lies on the spoken words; with read-aloud turned on the page reads itself; and
a page shown before its narration's files have come offers it once they do. The timing
files come from the service as res.<hash>.txt beside the page. Run by
tests/web/run_browser_tests.sh."""

import json
import unittest

from browser import Browser
from test_browser import APP_URL, pass_grown_up_gate, scene, sounds, wait_for_intro

QUESTION_VOICE = "Free Ch Img/Zebra/home_voice.mp3"


def visible(b, name):
    for line in (b.driver("tree") or "").splitlines():
        entry = json.loads(line)
        if entry.get("name") == name:
            return entry["visible"]
    return False


class ReadAlongTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.heard = []  # every audio event so far

    def listen(self):
        self.heard += sounds(self.browser)
        return self.heard

    def voice(self, event):
        return [e for e in self.listen() if e["mode"] == "voice" and e["event"] == event
                and e["path"] == QUESTION_VOICE]

    def music_volumes(self):
        return [e["gain"] for e in self.listen()
                if e["path"] == "music/BG_Music.mp3" and e["event"] == "volume"]

    def go(self, x, y, expected):
        self.browser.tap(x, y)
        self.browser.wait_for_scene(expected, 30)
        self.browser.settle(30)

    def open_question(self):
        self.go(384, 400, "main_index")
        self.go(384, 183, "page1st")

    def test_read_to_me_plays_the_voice_and_the_marker_follows_it(self):
        b = self.browser
        b.network()
        b.open(APP_URL)
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.open_question()
        b.wait_until(lambda: visible(b, "replay_button"), 15, "the read-to-me button")
        self.assertEqual(self.voice("play"), [], "read-aloud is off: the page must wait for a tap")
        timing = [url for url, _ in b.finished() if url.endswith(".txt")]
        self.assertTrue(timing, "no timing file fetched")

        b.tap_node("replay_button")
        b.wait_until(lambda: self.voice("play"), 10, "the question's voice")
        b.wait_until(lambda: visible(b, "read_aloud_marker"), 10, "the marker on a word")
        self.assertEqual(self.music_volumes()[:1], [0.25])
        # The page goes on once it has been read, and the music comes back.
        b.wait_for_scene("quespage", 20)
        self.assertEqual(self.music_volumes()[:2], [0.25, 1.0])

    def test_with_read_aloud_on_the_page_reads_itself(self):
        b = self.browser
        b.open(APP_URL)
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.go(617, 40, "info_page")
        b.tap_node("read_aloud_toggle")
        pass_grown_up_gate(b)  # a parent's setting
        b.wait_until(lambda: "read_aloud_on" in (b.driver("tree") or ""), 10, "the setting on")
        self.go(713, 48, "index_menu2")
        self.open_question()
        b.wait_until(lambda: self.voice("play"), 15, "the question read by itself")
        b.wait_until(lambda: visible(b, "read_aloud_marker"), 10, "the marker on a word")

    def test_a_narration_that_comes_late_is_offered_when_it_arrives(self):
        b = self.browser
        b.network()
        b.hold("*/app/res.*.txt")
        b.open(APP_URL)
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.open_question()
        self.assertFalse(visible(b, "replay_button"))
        b.release()
        b.wait_until(lambda: visible(b, "replay_button"), 15, "the read-to-me button")
        self.assertEqual(scene(b), "page1st")


if __name__ == "__main__":
    unittest.main()
