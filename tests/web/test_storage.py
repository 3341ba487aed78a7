"""The documents in the browser's storage under pressure: a storage that is full (its
quota cut with DevTools' Storage.overrideQuotaForOrigin before the page opens: Chromium
applies a quota to the connections opened after it) refuses a write, which is undone; the reader is told there is no room, what was installed before
stays, nothing of the refused install is left, and the app runs on. And two tabs: one at
a time has the documents, the other says so and takes them over when asked, so that
neither erases what the other installed. Run by tests/web/run_browser_tests.sh."""

import json
import unittest
import urllib.request

from browser import Browser
from test_browser import APP_URL, documents, requests, scene, wait_for_intro

NO_SPACE = "There is not enough free space on this device for this download"
ELSEWHERE = "Pondrix is open in another tab"


def alert(b):
    return json.loads((b.driver("alert") or "none").replace("none", "null"))


def frames_shown(b):
    return b.evaluate("typeof window.pondrixFramesShown === 'function' ? "
                      "window.pondrixFramesShown() : 0")


def go(b, x, y, expected, timeout=60):
    b.tap(x, y)
    b.wait_for_scene(expected, timeout)
    b.settle(timeout)


def to_packages(b):
    wait_for_intro(b)
    go(b, 389, 916, "index_menu2")


def open_sea(b, expected):
    """The sea package's row (row 3, scrolled into reach)."""
    b.drag(384, 900, 384, 200)
    b.drag(384, 900, 384, 200)
    go(b, 384, 450, expected)


def downloads_of(package):
    with urllib.request.urlopen(APP_URL[: -len("app/")] + "get_count_like_downloads.php",
                                timeout=10) as r:
        counts = json.load(r)
    return int(next(c for c in counts if c["id_name"] == package)["download"])


def runs_on(b):
    """Frames go on being drawn."""
    shown = frames_shown(b)
    b.wait_until(lambda: frames_shown(b) > shown + 5, 10, "frames to go on")
    return True


class FullStorageTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")

    def full_browser(self, quota):
        b = Browser()
        self.addCleanup(b.close)
        b.send("Storage.overrideQuotaForOrigin", origin=APP_URL.split("/app/")[0],
               quotaSize=quota)
        b.open(APP_URL)
        return b

    def test_a_question_that_does_not_fit_is_undone_and_the_package_stays(self):
        # The sea package takes 0.8 MB once installed, its first question 2 MB more.
        b = self.full_browser(2_000_000)
        to_packages(b)
        open_sea(b, "main_index")
        kept = documents(b)
        # The question's archive comes and is unpacked; the storage refuses to keep it.
        b.tap(384, 153)
        told = b.wait_until(lambda: alert(b), 60, "the message")
        self.assertEqual(told["message"], NO_SPACE)
        self.assertTrue(runs_on(b))
        self.assertEqual(documents(b), kept, "nothing of the question is left")
        b.driver("press 1")
        b.wait_for_scene("index_menu2", 30)
        b.settle()
        # The question is offered again, the package is not fetched again.
        requests(b)
        open_sea(b, "main_index")
        self.assertFalse([r for r in requests(b) if r["url"].endswith("sea_index.zip")])
        b.tap(384, 153)
        b.wait_until(lambda: alert(b), 60, "the message again")
        self.assertTrue([r for r in requests(b) if r["url"].endswith("sea_pdx1.zip")])
        b.driver("press 1")
        # What the storage kept is what the next start reads: the package, not the question.
        b.reload()
        wait_for_intro(b)
        self.assertEqual(documents(b), kept)

    def test_a_question_larger_than_the_estimate_leaves_is_refused_before_it_unpacks(self):
        # A device with 1 MB left, as the storage estimate says (Chromium's estimate does
        # not follow a quota set over DevTools): the package fits, its question does not.
        b = Browser()
        self.addCleanup(b.close)
        b.send("Page.addScriptToEvaluateOnNewDocument", source="""
            const estimate = navigator.storage.estimate.bind(navigator.storage);
            navigator.storage.estimate = () => estimate().then(
                (e) => ({ usage: e.usage, quota: e.usage + 1000000 }));""")
        b.open(APP_URL)
        to_packages(b)
        open_sea(b, "main_index")
        kept = documents(b)
        b.tap(384, 153)
        told = b.wait_until(lambda: alert(b), 60, "the message")
        self.assertEqual(told["message"], NO_SPACE)
        self.assertEqual(documents(b), kept)
        self.assertFalse([line for line in b.console if "did not keep the change" in line],
                         "refused before anything was written")
        b.driver("press 1")
        self.assertTrue(runs_on(b))

    def test_a_catalogue_that_does_not_fit_is_undone_and_the_app_runs_on(self):
        # The first start takes 0.1 MB, the demo catalogue's rows and pictures 0.6 MB more.
        b = self.full_browser(500_000)
        wait_for_intro(b)
        b.tap(389, 916)
        told = b.wait_until(lambda: alert(b), 60, "the message")
        self.assertEqual(told["message"], NO_SPACE)
        self.assertTrue(runs_on(b))
        b.driver("press 1")
        b.wait_for_scene("index_menu2", 30)
        self.assertTrue(runs_on(b))
        self.assertEqual(alert(b), None)


class TwoTabsTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")
        self.browser = Browser()
        self.addCleanup(self.browser.close)

    def waits_elsewhere(self, tab):
        tab.wait_until(lambda: tab.shown("#elsewhere"), 60, "the other tab's message")
        self.assertEqual(tab.evaluate("document.querySelector('#elsewhere p').textContent"),
                         ELSEWHERE)

    def take_over(self, tab, holder):
        """`tab` takes the app from `holder`, which says so, and has its package and
        question without fetching them again."""
        tab.click_element("#use-here")
        to_packages(tab)
        self.waits_elsewhere(holder)
        open_sea(tab, "main_index")
        go(tab, 384, 153, "page1st")
        self.assertFalse([r for r in requests(tab) if r["url"].endswith(".zip")])

    def test_one_tab_at_a_time_has_the_documents_and_none_erases_the_others(self):
        a = self.browser
        downloads = downloads_of("sea")
        a.open(APP_URL)
        to_packages(a)
        open_sea(a, "main_index")
        go(a, 384, 153, "page1st")
        # B opens while A reads: it waits, and A goes on.
        b = a.new_tab()
        b.open(APP_URL)
        self.waits_elsewhere(b)
        self.assertEqual(frames_shown(b), 0)
        a.to_front()
        self.assertTrue(runs_on(a))
        # B takes the app over: A stops and says so; B has A's package and question.
        b.to_front()
        self.take_over(b, a)
        a.to_front()
        stopped = frames_shown(a)
        a.wait_until(lambda: a.evaluate("new Promise(r => requestAnimationFrame(() => "
                                        "requestAnimationFrame(() => r(true))))"), 10,
                     "A's animation frames")
        self.assertEqual(frames_shown(a), stopped, "A draws nothing once B has the app")
        # A fresh tab C, once it has taken over, has them too; nothing was fetched again.
        c = a.new_tab()
        c.to_front()
        c.open(APP_URL)
        self.waits_elsewhere(c)
        self.take_over(c, b)
        self.assertEqual(downloads_of("sea"), downloads + 1)
        # A takes it back: it starts afresh on what C kept.
        a.to_front()
        self.take_over(a, c)


if __name__ == "__main__":
    unittest.main()
