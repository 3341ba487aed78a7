"""Transfers that stall end as on the desktop: the answer's head must come within the
connect deadline, and then fewer bytes than the low-speed bound for its time end the
transfer; the download scene then shows the offline alert and goes back to the
packages screen, with nothing installed. A proxy in front of the service stalls on the
sea package's index archive, before its head or after a third of it. Run by
tests/web/run_browser_tests.sh."""

import json
import unittest

from browser import Browser
from cutting_proxy import CuttingProxy
from test_browser import APP_URL, documents, scene, wait_for_intro

# The desktop's limits (platform/http_client.h): 10 s to connect, under 1 byte a second
# for 30 s ends a transfer. The waits below leave room for a loaded machine.
DEADLINE_SECONDS = {0: 10, 1 / 3: 30}


class StalledTransferTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")

    def test_a_stalled_download_ends_in_the_offline_alert(self):
        for share, seconds in DEADLINE_SECONDS.items():
            with self.subTest(f"stalled after {share:.2f} of the archive"):
                proxy = CuttingProxy(APP_URL[: -len("app/")], stalls={"sea/sea_index.zip": share})
                self.addCleanup(proxy.close)
                with Browser() as b:
                    b.open(proxy.url + "app/")
                    wait_for_intro(b)
                    b.tap(389, 916)
                    b.wait_for_scene("index_menu2", 30)
                    b.settle()
                    before = documents(b)
                    b.drag(384, 900, 384, 200)
                    b.drag(384, 900, 384, 200)
                    b.tap(384, 450)
                    b.wait_until(lambda: proxy.stalled, 30, "the stalled download")
                    self.assertEqual(scene(b), "new_index")
                    alert = b.wait_until(
                        lambda: json.loads((b.driver("alert") or "none").replace("none", "null")),
                        seconds + 60, "the offline alert")
                    self.assertEqual(alert["message"], "No internet connection found")
                    b.driver("press 1")
                    b.wait_for_scene("index_menu2", 30)
                    b.settle()
                    self.assertEqual(documents(b), before)


if __name__ == "__main__":
    unittest.main()
