"""The browser app in Debian's Chromium, by touch events alone: the built-in question
read end to end, a demo package installed from the content service and read, and a
reload that keeps the installed package. The service and the built site are given by
tests/web/run_browser_tests.sh (PONDRIX_APP_URL)."""

import base64
import io
import json
import os
import re
import shutil
import struct
import time
import unittest
import zipfile
import zlib

from browser import Browser
from cutting_proxy import CuttingProxy
from pictures import Pictures

APP_URL = os.environ.get("PONDRIX_APP_URL", "")
DATA = os.environ.get("PONDRIX_DATA", "")
RESOURCES = os.environ.get("PONDRIX_RESOURCES", "")
WORK = os.environ.get("PONDRIX_WORK", "")
ZEBRA = "Free Ch Img/Zebra/"


def scene(b):
    return (b.driver("scene") or "").strip()


def state(b):
    return json.loads(b.driver("state"))


def gate_answer(b):
    """The answer to the open grown-ups' gate's sum, or None when none is open."""
    for entry in map(json.loads, (b.driver("tree") or "").splitlines()):
        match = entry["name"] == "gate_question" and re.match(
            r"Grown-ups: what is (\d+) \+ (\d+)\?", entry["text"] or "")
        if match:
            return int(match.group(1)) + int(match.group(2))
    return None


def pass_grown_up_gate(b):
    """As a grown-up at the open gate: its sum typed on its keys, the answer held."""
    b.wait_until(lambda: gate_answer(b) is not None, 10, "the grown-ups' gate")
    for digit in str(gate_answer(b)):
        b.tap_node("gate_key" + digit)
    x, y, w, h = b.node("gate_hold")
    b.touch_for(x + w / 2, y + h / 2, 3.6)


def requests(b):
    return [json.loads(line) for line in (b.driver("requests") or "").splitlines()]


def sounds(b):
    return [json.loads(line) for line in (b.driver("audio") or "").splitlines()]


def documents(b):
    return sorted(b.evaluate("Module.FS.readdir('/documents')"))


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def hostile_archives():
    good = zip_of([("sea_index/sea_index.csv", "1|sea|a.png|Why?|1|1\n")])
    return {
        "an entry that climbs out of the folder": zip_of([("../escape.txt", "x")]),
        "an absolute entry": zip_of([("/escape.txt", "x")]),
        "an archive cut off halfway": good[: len(good) // 2],
        "not an archive": b"<html>404</html>",
    }


def png_of(width, height):
    """A real greyscale PNG, stored without compression: about width * height bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes([0x80]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def one_reply_catalogue(packages, picture):
    """Every package in one reply, as the protocol lets a service send them."""
    img = base64.b64encode(picture).decode()
    return json.dumps([{"id": str(3 + k), "name": "pkg%d" % (3 + k), "img": img,
                        "like": k, "download": str(k), "active": "1"}
                       for k in range(packages)]).encode()


def node_alpha(b, name):
    for line in (b.driver("tree") or "").splitlines():
        entry = json.loads(line)
        if entry.get("name") == name:
            return entry["alpha"]
    return 0


def wait_for_intro(b):
    b.wait_until(lambda: scene(b) == "flair", 60, "the intro")
    # Continue takes touches once it has faded in.
    b.wait_until(lambda: node_alpha(b, "continue") >= 1, 30, "Continue to fade in")


class BrowserAppTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL:
            self.skipTest("PONDRIX_APP_URL is not set: run tests/web/run_browser_tests.sh")
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.browser.open(APP_URL)

    def go(self, x, y, expected, timeout=30):
        """Taps, waits for the scene and for its slide (and any loading) to end."""
        self.browser.tap(x, y)
        self.browser.wait_for_scene(expected, timeout)
        self.browser.settle(timeout)

    def test_reads_the_builtin_question_by_touch(self):
        """Every screen of the road is photographed and must show its own pictures
        stretched to the viewport, at the spots the window tests check."""
        if not RESOURCES or not WORK:
            self.skipTest("PONDRIX_RESOURCES and PONDRIX_WORK are not set")
        b = self.browser
        shots = Pictures(b, RESOURCES, os.path.join(WORK, "builtin"))
        wait_for_intro(b)
        # The Continue button's picture, left of its label, once it has faded in.
        shots.expect("01_flair", [("conti_but.png", "310x85", "+234+874")], (248, 884, 50, 66), 0.03)
        self.go(389, 916, "index_menu2")
        # The built-in package's picture (from the seed rows), row 1, above its counts.
        seed = os.path.join(shots.work, "2013free.png")
        with open(os.path.join(RESOURCES, "seed", "2013free.b64"), "rb") as f:
            with open(seed, "wb") as out:
                out.write(base64.b64decode(f.read()))
        shots.expect("02_index_menu2", [("tmp back/newbdg.jpg", "768x1024", "+0+0"),
                                        (seed, "569x627", "+100+150")], (110, 160, 550, 540))
        # The driver's shot shows the same screen at the content area's own size.
        shots.expect("02_index_menu2_driver", [("tmp back/newbdg.jpg", "768x1024", "+0+0"),
                                               (seed, "569x627", "+100+150")],
                     (110, 160, 550, 540), by_driver=True)
        self.go(384, 400, "main_index")
        shots.expect("03_main_index", [("tmp back/newbdg.jpg", "768x1024", "+0+0"),
                                       ("index_option2/10.jpg", "768x200", "+0+83"),
                                       ("Free Ch Img/Index Img/ch1.png", "140x140", "+20+113")],
                     (0, 86, 168, 196))
        self.go(384, 183, "page1st")
        shots.expect("04_page1st", [(ZEBRA + "background.png", "768x1024", "+0+0"),
                                    (ZEBRA + "home.png", "768x874", "+0+25")], (0, 0, 768, 1024))
        shots.expect("04_page1st_driver", [(ZEBRA + "background.png", "768x1024", "+0+0"),
                                           (ZEBRA + "home.png", "768x874", "+0+25")],
                     (0, 0, 768, 1024), by_driver=True)
        # Four seconds later the question page moves on by itself.
        b.wait_for_scene("quespage", 15)
        for k in range(1, 7):
            shots.expect(f"05_quespage_{k}", [(ZEBRA + "background.png", "768x1024", "+0+0"),
                                              (ZEBRA + f"pdx{k}.png", "718x824", "+25+0")],
                         (0, 0, 768, 820))
            # The red cloud takes taps once it has flown in: in its tap area, and on every
            # other page on the "o!" of its "No!", far from that area.
            shots.expect(f"05_quespage_{k}_cloud",
                         [(ZEBRA + "background.png", "768x1024", "+0+0"),
                          ("cloud_red2.png", "500x200", "-66+844")], (20, 850, 280, 70))
            time.sleep(0.2)
            b.tap(*((280, 880) if k % 2 == 0 else (121, 884)))
        b.wait_for_scene("truth_disp", 15)
        b.wait_for_scene("truthpage2", 15)
        shots.expect("07_truthpage2", [(ZEBRA + "background.png", "768x1024", "+0+0"),
                                       (ZEBRA + "truth1.png", "768x3000", "+0+0")],
                     (0, 0, 768, 900))
        time.sleep(1)
        self.go(666, 974, "main_index")
        self.assertEqual(state(b)["blk_nm"], "2013free")

    def test_every_other_scene_is_reached_by_touch(self):
        """The information page, the contest's entry page and open questions (fetched
        from the service), each photographed; back to the intro."""
        if not RESOURCES or not WORK:
            self.skipTest("PONDRIX_RESOURCES and PONDRIX_WORK are not set")
        b = self.browser
        shots = Pictures(b, RESOURCES, os.path.join(WORK, "scenes"))
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.go(617, 40, "info_page")
        shots.expect("03_info_page", [("pdx-info.jpg", "768x1024", "+0+0")], (0, 120, 768, 904))
        self.go(713, 48, "index_menu2")
        # Below the band of the page's home and grown-ups' buttons, the picture as it is.
        contest = [("images/pdxcontest.jpg", "768x1024", "+0+0")]
        self.go(384, 960, "pdx_contest_form")
        shots.expect("05_pdx_contest_form", contest, (0, 100, 768, 924))
        self.go(384, 512, "web_view_load")
        # The header's back button and the left end of the first question's row strip.
        shots.expect("06_web_view_load", [("tmp back/newbdg.jpg", "768x1024", "+0+0"),
                                          ("images/fott_back.png", "778x80", "+0+0"),
                                          ("images/babk_ic6.png", "80x70", "+5+5"),
                                          ("index_option2/10.jpg", "768x150", "+0+80")],
                     (0, 0, 38, 228))
        self.go(384, 150, "pdx_contest_form")
        shots.expect("07_pdx_contest_form", contest, (0, 100, 768, 924))
        self.go(20, 1000, "web_view_load")
        self.go(45, 40, "index_menu2")
        # A back of its own: one there as the screen slides in is a double tap's second.
        time.sleep(0.5)
        self.go(45, 40, "flair")

    def test_installs_a_demo_package_and_keeps_it_after_a_reload(self):
        b = self.browser
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        b.settle()
        # The counts of every listed package, refreshed from the service on this visit.
        texts = {e["name"]: e["text"] for e in map(json.loads, b.driver("tree").splitlines())
                 if e["name"] and e["name"].startswith(("likes", "downloads"))}
        self.assertIn("likes3", texts)
        for name, text in texts.items():
            self.assertRegex(text, r"^\d+ (Likes|Downloads) $", name)
        b.drag(384, 900, 384, 200)
        b.drag(384, 900, 384, 200)
        self.go(384, 450, "main_index", 60)
        self.assertEqual(state(b)["blk_nm"], "sea")
        self.go(384, 153, "page1st", 60)
        fetched = [r["url"] for r in requests(b)]
        self.assertTrue(any(u.endswith("sea/sea_index.zip") for u in fetched), fetched)
        self.assertTrue(any(u.endswith("sea/sea_pdx1.zip") for u in fetched), fetched)
        b.settle()

        b.reload()
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        b.settle()
        b.drag(384, 900, 384, 200)
        b.drag(384, 900, 384, 200)
        self.go(384, 450, "main_index", 30)
        self.go(384, 153, "page1st", 30)
        fetched = [r["url"] for r in requests(b)]
        self.assertFalse(any(u.endswith(".zip") for u in fetched),
                         f"installed archives fetched again after the reload: {fetched}")


    def test_information_page_opens_the_site_in_a_new_tab_through_the_gate(self):
        b = self.browser
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.go(617, 40, "info_page")
        pages = len(b.page_urls())
        b.tap_node("site_zone")
        # Nothing leaves at one tap: the grown-ups' gate asks its sum first.
        b.wait_until(lambda: gate_answer(b) is not None, 10, "the grown-ups' gate")
        self.assertFalse([r for r in requests(b) if r["method"] == "OPEN"])
        pass_grown_up_gate(b)
        opened = b.wait_until(
            lambda: [r for r in requests(b) if r["method"] == "OPEN"], 10, "the site opening")
        b.wait_until(lambda: len(b.page_urls()) > pages, 10, "a new tab")
        self.assertEqual(scene(b), "info_page")  # the app's own tab stays where it was
        self.assertTrue(opened[0]["url"].startswith("http"), opened)

    def test_the_picture_follows_rotation_and_touches_follow_the_picture(self):
        b = self.browser
        wait_for_intro(b)
        b.resize(1024, 600)
        canvas = "[document.getElementById('canvas').width, document.getElementById('canvas').height]"
        b.wait_until(lambda: b.evaluate(canvas) == [1024, 600], 10, "the canvas to fill the viewport")
        # Continue, in content units, lands on the stretched button at the new size.
        self.go(389, 916, "index_menu2")
        b.resize(576, 768)
        b.wait_until(lambda: b.evaluate(canvas) == [576, 768], 10, "the canvas to follow back")

    def test_audio_starts_with_the_first_touch(self):
        """The music is played at launch and heard from the first touch; the driver's
        `audio` lists what was played as the headless driver does, the clap of a red
        cloud among it."""
        b = self.browser
        wait_for_intro(b)
        audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        self.assertEqual(b.evaluate(audio), "suspended")  # the browser holds it until a gesture
        music = [(e["event"], e["mode"]) for e in sounds(b) if e["path"] == "music/BG_Music.mp3"]
        self.assertEqual(music[:2], [("load", "whole"), ("play", "whole")])
        b.tap(700, 40)  # a touch that leads nowhere
        b.wait_until(lambda: b.evaluate(audio) == "running", 10, "the audio to start")
        self.go(389, 916, "index_menu2")
        self.go(384, 400, "main_index")
        self.go(384, 183, "page1st")
        b.wait_for_scene("quespage", 15)
        b.settle()
        sounds(b)  # what the screens on the way played
        # The red cloud takes taps once it has flown in; the next pondrix comes with a clap.
        played = []
        for _ in range(20):
            b.tap(121, 884)
            time.sleep(0.5)
            played = [e for e in sounds(b) if e["event"] == "play"]
            if played:
                break
        self.assertTrue(played, "no sound played for the red cloud")
        self.assertEqual((played[0]["path"], played[0]["mode"]), ("sound/Claps.mp3", "whole"))
        self.assertEqual(list(played[0]), ["t", "event", "handle", "path", "mode"])

    def test_a_download_cut_off_halfway_installs_nothing(self):
        service = APP_URL[: -len("app/")]
        proxy = CuttingProxy(service, ["sea/sea_index.zip"])
        self.addCleanup(proxy.close)
        b = self.browser
        b.open(proxy.url + "app/")
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        before = documents(b)
        b.drag(384, 900, 384, 200)
        b.drag(384, 900, 384, 200)
        b.tap(384, 450)
        b.wait_until(lambda: proxy.cut, 30, "the cut-off download")
        # A transfer cut off is a network failure: the offline alert, then the packages.
        alert = b.wait_until(lambda: json.loads(b.driver("alert").replace("none", "null")),
                             30, "the offline alert")
        self.assertEqual(alert["message"], "No internet connection found")
        b.driver("press 1")
        b.wait_for_scene("index_menu2", 30)
        b.settle()
        self.assertEqual(documents(b), before)
        self.assertEqual([f for f in b.evaluate("Module.FS.readdir('/tmp/pondrix')")
                          if f not in (".", "..")], [])  # neither the archive nor its .part

    def test_a_catalogue_of_twelve_megabytes_in_one_reply_is_listed_whole(self):
        """Far over the bound of a whole reply, and read a frame's share at a time: the
        script waits for the reader between the chunks it brings."""
        catalogue = one_reply_catalogue(60, png_of(569, 264))
        self.assertGreater(len(catalogue), 12_000_000)
        proxy = CuttingProxy(APP_URL[: -len("app/")], answers={"/get_block.php": catalogue})
        self.addCleanup(proxy.close)
        b = self.browser
        b.open(proxy.url + "app/")
        wait_for_intro(b)
        self.go(389, 916, "index_menu2", 120)
        b.wait_until(lambda: state(b)["block_count"] == 62, 120, "the 60 packages listed")
        self.assertEqual(state(b)["block_name"][-1], "pkg62")
        self.assertEqual([p.split("?")[1] for p in proxy.answered][:1], ["id=2"])

    def test_below_a_base_path_the_app_talks_to_the_service_there(self):
        proxy = CuttingProxy(APP_URL[: -len("app/")], prefix="/pondrix")
        self.addCleanup(proxy.close)
        b = self.browser
        b.open(proxy.url + "pondrix/app/")
        wait_for_intro(b)
        self.assertEqual(state(b)["webservice_url"], proxy.url + "pondrix/")
        self.go(389, 916, "index_menu2")
        b.drag(384, 900, 384, 200)
        b.drag(384, 900, 384, 200)
        self.go(384, 450, "main_index", 60)
        self.assertEqual(state(b)["blk_nm"], "sea")

    def test_a_like_acknowledged_on_screen_survives_an_immediate_reload(self):
        b = self.browser
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        self.go(384, 400, "main_index")
        self.go(384, 183, "page1st")
        b.wait_for_scene("quespage", 15)
        b.settle()
        database = "Module.FS.stat('/documents/db_pdx.sqlite').mtime.getTime()"
        before = b.evaluate(database)
        b.tap_node("like_button")
        alert = b.wait_until(lambda: json.loads(b.driver("alert").replace("none", "null")),
                             30, "the thanks for the like")
        self.assertEqual(alert["message"], " Thanks for the like")
        # The tab goes the moment the thanks is on screen (a picture drawn after the one
        # that first showed it): the like must have been kept.
        shown = b.evaluate("window.pondrixFramesShown()")
        b.wait_until(lambda: b.evaluate("window.pondrixFramesShown()") > shown, 10,
                     "the thanks on screen")
        b.reload()
        wait_for_intro(b)
        self.assertGreater(b.evaluate(database), before)

    def test_refuses_hostile_archives_and_installs_nothing(self):
        if not DATA:
            self.skipTest("PONDRIX_DATA is not set")
        archive = os.path.join(DATA, "files", "sea", "sea_index.zip")
        kept = archive + ".kept"
        shutil.copyfile(archive, kept)
        self.addCleanup(os.replace, kept, archive)
        b = self.browser
        wait_for_intro(b)
        self.go(389, 916, "index_menu2")
        before = documents(b)
        for what, data in hostile_archives().items():
            with self.subTest(what):
                with open(archive, "wb") as f:
                    f.write(data)
                b.drag(384, 900, 384, 200)
                b.drag(384, 900, 384, 200)
                b.tap(384, 450)
                # The download scene is left as soon as the archive is refused: the
                # fetch is seen in the request log, the scene only when slow enough.
                fetched = []
                b.wait_until(lambda: fetched.extend(r["url"] for r in requests(b)) or any(
                    u.endswith("sea/sea_index.zip") for u in fetched), 30, "the archive fetch")
                b.settle()
                b.wait_for_scene("index_menu2", 30)
                b.settle()
                self.assertEqual(documents(b), before)
                # A refusal returns to the packages screen without an alert.
                self.assertEqual(b.driver("alert").strip(), "none")


if __name__ == "__main__":
    unittest.main()
