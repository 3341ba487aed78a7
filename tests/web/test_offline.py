"""The browser app as an installed, offline-first app: its manifest reads without errors;
once opened, it starts and reads what it has with the network gone (the page, script,
WebAssembly, data and the resource files it fetched come from its offline copy, the
packages it installed from the browser's storage); and a new version of the site waits,
whole, until a start at which no other tab runs the old one, so that a page never runs
with another version's script. Run by tests/web/run_browser_tests.sh."""

import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from browser import Browser
from cutting_proxy import CuttingProxy
from pictures import Pictures
from test_browser import APP_URL, DATA, RESOURCES, WORK, requests, scene, wait_for_intro

SITE = os.environ.get("PONDRIX_SITE", "")
CONTENT = os.environ.get("PONDRIX_CONTENT", "")
OFFLINE = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}


def go(b, x, y, expected, timeout=60):
    b.tap(x, y)
    b.wait_for_scene(expected, timeout)
    b.settle(timeout)


def open_sea_question(b, first_time):
    go(b, 389, 916, "index_menu2")
    b.drag(384, 900, 384, 200)
    b.drag(384, 900, 384, 200)
    go(b, 384, 450, "main_index")
    go(b, 384, 153, "page1st")
    fetched = [r["url"] for r in requests(b) if r["url"].endswith(".zip")]
    if not first_time:
        assert not fetched, fetched


def controlled(b):
    return b.evaluate("!!navigator.serviceWorker.controller")


def document_file(b, path, out):
    """A file of the page's documents, written to `out`."""
    data = b.evaluate(f"""(() => {{
        const bytes = Module.FS.readFile({json.dumps(path)});
        let s = ''; for (const c of bytes) s += String.fromCharCode(c); return btoa(s);
    }})()""")
    with open(out, "wb") as f:
        f.write(base64.b64decode(data))
    return out


class OfflineTest(unittest.TestCase):
    def setUp(self):
        if not APP_URL or not RESOURCES or not WORK:
            self.skipTest("run tests/web/run_browser_tests.sh")

    def test_the_manifest_reads_without_errors(self):
        with Browser() as b:
            b.open(APP_URL)
            wait_for_intro(b)
            answer = b.send("Page.getAppManifest")
            self.assertEqual(answer["errors"], [])
            manifest = json.loads(answer["data"])
            self.assertEqual((manifest["name"], manifest["display"], manifest["orientation"]),
                             ("Pondrix", "fullscreen", "portrait"))
            sizes = [icon["sizes"] for icon in manifest["icons"]]
            self.assertIn("512x512", sizes)
            for icon in manifest["icons"]:
                status = b.evaluate(f"fetch({json.dumps(icon['src'])}).then(r => r.ok && "
                                    "r.headers.get('Content-Type'))")
                self.assertEqual(status, "image/png", icon)

    def test_with_the_network_gone_the_app_starts_and_reads_what_it_has(self):
        proxy = CuttingProxy(APP_URL[: -len("app/")])
        self.addCleanup(proxy.close)
        with Browser() as b:
            b.open(proxy.url + "app/")
            wait_for_intro(b)
            open_sea_question(b, True)
            b.wait_until(lambda: controlled(b), 30, "the offline copy")
            b.settle()
            # The network goes: the browser's and the service's.
            b.throttle(OFFLINE)
            proxy.close()
            b.reload()
            wait_for_intro(b)
            open_sea_question(b, False)
            shots = Pictures(b, RESOURCES, os.path.join(WORK, "offline"))
            layers = [(document_file(b, f"/documents/sea_pdx1/{name}",
                                     os.path.join(shots.work, name)), size, "+0+0")
                      for name, size in (("1bg.jpg", "768x1024"), ("1lp.png", "768x924"))]
            shots.expect("page1st_offline", layers, (0, 0, 768, 1024))
            self.assertEqual(b.driver("alert").strip(), "none")


class NewVersionTest(unittest.TestCase):
    """A copy of the site, served by a service of its own over the same data, becomes a
    new version: another script (which says so) and a page that names it."""

    def setUp(self):
        if not (APP_URL and SITE and CONTENT and DATA and RESOURCES):
            self.skipTest("run tests/web/run_browser_tests.sh")
        self.site = tempfile.mkdtemp(prefix="pondrix-site-")
        self.addCleanup(shutil.rmtree, self.site, True)
        shutil.copytree(SITE, self.site, dirs_exist_ok=True)
        log = os.path.join(self.site, "..", os.path.basename(self.site) + ".log")
        self.addCleanup(lambda: os.path.exists(log) and os.remove(log))
        with open(log, "w") as out:
            self.service = subprocess.Popen(
                [CONTENT, "serve", "--data", DATA, "--bind", "127.0.0.1", "--port", "0",
                 "--app", self.site], stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop_service)
        self.url = self.wait_for_address(log) + "app/"

    def stop_service(self):
        self.service.terminate()
        self.service.wait(timeout=10)

    def wait_for_address(self, log):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            with open(log) as f:
                found = re.search(r"^listening on (http:\S*)", f.read(), re.M)
            if found:
                return found.group(1).rstrip("/") + "/"
            time.sleep(0.1)
        raise AssertionError("the second service did not start")

    def publish_new_version(self):
        page_file = os.path.join(self.site, "index.html")
        with open(page_file) as f:
            page = f.read()
        old = re.search(r'"pondrix\.js":"(pondrix\.[0-9a-f]{16}\.js)"', page).group(1)
        with open(os.path.join(self.site, old)) as f:
            script = f.read() + "\nwindow.pondrixScriptVersion = 'new';\n"
        new = "pondrix.%s.js" % hashlib.sha256(script.encode()).hexdigest()[:16]
        with open(os.path.join(self.site, new), "w") as f:
            f.write(script)
        page = page.replace(old, new).replace(
            re.search(r'"pondrix\.js":\d+', page).group(0), '"pondrix.js":%d' % len(script.encode()))
        with open(page_file, "w") as f:
            f.write(page)
        repo = os.path.dirname(os.path.abspath(RESOURCES))
        subprocess.run([sys.executable, os.path.join(repo, "scripts", "web", "offline_files.py"),
                        os.path.join(repo, "platform", "backends", "web", "page"), self.site],
                       check=True)
        for name in ("index.html", "sw.js", "manifest.json"):
            gz = os.path.join(self.site, name + ".gz")
            if os.path.exists(gz):
                os.remove(gz)

    def script_version(self, b):
        return b.evaluate("window.pondrixScriptVersion || 'first'")

    def app_caches(self, b):
        return b.evaluate("caches.keys().then(k => k.filter(n => n.startsWith('pondrix-app-')))")

    def test_a_new_version_waits_for_a_start_with_no_other_tab_and_comes_whole(self):
        with Browser() as b:
            b.open(self.url)
            wait_for_intro(b)
            b.wait_until(lambda: controlled(b), 30, "the offline copy")
            first = self.app_caches(b)
            other = b.new_tab()
            other.open(self.url)
            b.to_front()
            self.publish_new_version()
            # Fetched whole in the background while the app runs: it waits.
            b.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())")
            b.wait_until(lambda: b.evaluate("navigator.serviceWorker.getRegistration()"
                                            ".then(r => !!r.waiting)"), 60, "the new version")
            self.assertEqual(self.script_version(b), "first")
            self.assertEqual(scene(b), "flair")
            # A start while another tab runs the old version keeps the old one, whole.
            b.reload()
            wait_for_intro(b)
            self.assertEqual(self.script_version(b), "first")
            self.assertIn(first[0], self.app_caches(b), "the version it runs is kept")
            # Alone, the next start runs the new page with the new script.
            b.tabs.remove(other)
            other.send("Page.close")
            other.close()
            b.reload()
            b.wait_until(lambda: self.script_version(b) == "new", 60, "the new version to run")
            wait_for_intro(b)
            self.assertEqual(len(self.app_caches(b)), 1)
            self.assertNotEqual(self.app_caches(b), first)


if __name__ == "__main__":
    unittest.main()
