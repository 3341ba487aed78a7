#!/usr/bin/env python3
"""The whole visit to the packages screen against the real content service, headless.

    packages_visit.py catalogue DATA N
        Makes the service's data folder DATA with N published packages: two published
        with `pondrix-content add-package` from the demo packages' pictures (their list
        pictures and one question), then N - 2 more rows copied from them into the
        catalogue under names and ids of their own, alternating between the two
        pictures. The visit reads only the catalogue and the counts, so the copies need
        no archives of their own; publishing thousands for real would take minutes and
        gigabytes for nothing the visit touches. VISIT_PICTURES chooses the list
        pictures: "demo", the demo's own (125 kB PNGs, 168,000 Base64 characters), or
        "small" (the default), the same drawings in six colours (36 kB, 48,000
        characters), with which a catalogue of 5,000 packages still fits the service's
        reply cache (256 MB); past that the service reads its whole catalogue from its
        store again for every page it sends, which then takes most of the visit.

    packages_visit.py rounds N ROUNDS [--no-floor]
        Serves a catalogue of N packages and measures, ROUNDS times in turns with the
        floor (ours first in even rounds), the app's first visit (a fresh documents
        folder: the refresh lists every package, counts them and writes every picture)
        and its repeat visit (a new launch on the same folder: the refresh finds
        nothing new, counts again, and the pictures are all there). Prints a line a
        round and visit, "pair first|repeat N OURS_MS FLOOR_MS".

    packages_visit.py window N
        The same catalogue, the app in a real window on an Xvfb server of its own
        (needs Xvfb and xdotool): a tap on the intro's Continue, then the first visit
        until the screen has listed its rows, then a new launch for the repeat visit.
        The app records each frame's duration (PONDRIX_FRAME_TIMES); prints for each
        visit the frames from the tap until half a second after the rows were listed:
        "window first|repeat N FRAMES MAX_MS P99_MS VISIT_MS".

    packages_visit.py compare N ROUNDS
        The same visits of two builds of the app in turns, PONDRIX_BEFORE's and
        PONDRIX's, on one catalogue: "compare first|repeat N BEFORE_MS OURS_MS".

The app is timed from inside its driver session: the clock starts when the driver has
answered its first line (start-up is done) and stops when it answers after `settle`,
so only the visit counts. The floor (packages_visit_floor) times its own work the same
way. Environment: PONDRIX, PONDRIX_CONTENT, VISIT_FLOOR (the built programs);
PONDRIX_RESOURCES, the app's resources (default: the checkout's).
"""
import contextlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "service", "demo", "packages")
RESOURCES = os.environ.get("PONDRIX_RESOURCES", os.path.join(ROOT, "resources"))
SETTLE_MS = 1800000
PUBLISHED = ("sea", "sky")


def author_folder(source, name, folder):
    """The demo package's list picture and first question, without its page texts."""
    os.makedirs(os.path.join(folder, "q1"))
    picture = os.path.join(source, "list.png")
    if os.environ.get("VISIT_PICTURES", "small") == "small":
        subprocess.run(["convert", picture, "+dither", "-colors", "6",
                        os.path.join(folder, "list.png")], check=True)
    else:
        shutil.copy(picture, folder)
    for entry in os.listdir(os.path.join(source, "q1")):
        if not entry.endswith("_words.txt"):
            shutil.copy(os.path.join(source, "q1", entry), os.path.join(folder, "q1"))
    with open(os.path.join(folder, "package.json"), "w") as out:
        json.dump({"name": name}, out)


def make_catalogue(data, packages):
    tool = os.environ["PONDRIX_CONTENT"]
    with tempfile.TemporaryDirectory() as sources:
        for k, demo in enumerate(PUBLISHED[:packages], start=1):
            folder = os.path.join(sources, "pkg%d" % k)
            author_folder(os.path.join(DEMO, demo), "pkg%d" % k, folder)
            subprocess.run([tool, "add-package", "--data", data, folder], check=True,
                           stdout=subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(data, "content.sqlite"))
    with db:
        published = db.execute(
            "SELECT id, img, questions, version FROM package ORDER BY id").fetchall()
        next_id = published[-1][0] + 1
        for k in range(len(published), packages):
            _, img, questions, version = published[k % len(published)]
            package_id = next_id + k - len(published)
            db.execute("INSERT INTO package (id, name, img, active, questions, unpublished, "
                       "version) VALUES (?, ?, ?, 1, ?, 0, ?)",
                       (package_id, "pkg%d" % (k + 1), img, questions, version))
            db.execute("INSERT INTO package_count (package_id, likes, downloads) "
                       "VALUES (?, ?, ?)", (package_id, k % 50, k % 30))
    db.close()


class Service:
    def __init__(self, data):
        self.log = open(os.path.join(data, "..", "service.log"), "w+")
        self.process = subprocess.Popen(
            [os.environ["PONDRIX_CONTENT"], "serve", "--data", data, "--bind", "127.0.0.1",
             "--port", "0"], stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        self.url = None
        while self.url is None and time.monotonic() < deadline:
            time.sleep(0.1)
            self.log.seek(0)
            for line in self.log:
                if line.startswith("listening on http:"):
                    url = line.split()[2]
                    self.url = url if url.endswith("/") else url + "/"
            if self.process.poll() is not None:
                break
        if self.url is None:
            self.stop()
            sys.exit("the content service did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


def our_visit(url, documents, temp, program=None):
    """Milliseconds of one visit of the app, and the rows it listed."""
    app = subprocess.Popen(
        [program or os.environ["PONDRIX"], "--headless", "--script", "-", "--documents", documents,
         "--temp", temp, "--resources", RESOURCES, "--service-url", url, "--probe-url", url,
         "--day", "12"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
        bufsize=1)

    def ask(lines, answer):
        app.stdin.write(lines)
        app.stdin.flush()
        for line in app.stdout:
            if line.rstrip("\n") == answer:
                return True
        return False

    try:
        if not ask("echo ready\n", "ready"):
            return 0, 0
        start = time.monotonic()
        if not ask("go index_menu2\nsettle %d\necho visited\n" % SETTLE_MS, "visited"):
            return 0, 0
        elapsed = (time.monotonic() - start) * 1000
        app.stdin.write("state\n")
        app.stdin.flush()
        rows = json.loads(app.stdout.readline()).get("block_count") or 0
        app.stdin.write("quit\n")
        app.stdin.flush()
        return elapsed, rows
    finally:
        app.stdin.close()
        app.wait()


def visits(program, url, folder, listed):
    """Both visits of one build: {"first": ms, "repeat": ms}, 0 for one that failed."""
    os.makedirs(os.path.join(folder, "temp"))
    times = {}
    for visit in ("first", "repeat"):
        ms, rows = our_visit(url, os.path.join(folder, "documents"), os.path.join(folder, "temp"),
                             program)
        times[visit] = ms if rows == listed else 0
    shutil.rmtree(folder)
    return times


@contextlib.contextmanager
def served_catalogue(packages, prefix):
    """A work folder and the service serving a catalogue of `packages` from it."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        data = os.path.join(work, "data")
        make_catalogue(data, packages)
        service = Service(data)
        try:
            yield work, service
        finally:
            service.stop()
    finally:
        shutil.rmtree(work)


def compare(packages, count):
    with served_catalogue(packages, "packages-compare-") as (work, service):
        builds = [os.environ["PONDRIX_BEFORE"], os.environ["PONDRIX"]]
        for k in range(count):
            order = builds if k % 2 == 0 else builds[::-1]
            seen = {program: visits(program, service.url, os.path.join(work, "run%d" % n),
                                    packages + 2)
                    for n, program in enumerate(order)}
            for visit in ("first", "repeat"):
                print("compare %s %d %.1f %.1f" % (visit, packages, seen[builds[0]][visit],
                                                   seen[builds[1]][visit]), flush=True)


def floor_visits(url, folder, listed):
    """Both visits of the floor, as visits() gives the app's."""
    os.makedirs(folder)
    times = {}
    for visit in ("first", "repeat"):
        done = subprocess.run([os.environ["VISIT_FLOOR"], url, folder, RESOURCES],
                              stdout=subprocess.PIPE, text=True)
        ms, rows = done.stdout.split() if done.returncode == 0 else (0, 0)
        times[visit] = float(ms) if int(rows) == listed else 0
    shutil.rmtree(folder)
    return times


def rounds(packages, count, with_floor):
    with served_catalogue(packages, "packages-visit-") as (work, service):
        listed = packages + 2  # and the two built-in rows
        for k in range(count):
            seen = {}
            steps = [("ours", lambda: visits(None, service.url, os.path.join(work, "ours"),
                                             listed))]
            if with_floor:
                steps.append(("floor", lambda: floor_visits(service.url,
                                                            os.path.join(work, "floor"), listed)))
            for name, step in (steps if k % 2 == 0 else steps[::-1]):
                seen[name] = step()
            for visit in ("first", "repeat"):
                print("pair %s %d %.1f %.1f" % (visit, packages, seen["ours"][visit],
                                                seen.get("floor", {}).get(visit, 0)), flush=True)


CONTINUE = (389, 916)  # the intro's Continue button, in content units
WINDOW = (576, 768)


class Display:
    """An Xvfb server of its own, on the first free display it finds."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as announced:
            self.name = ":" + announced.readline().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def window_visit(display, url, work, listed):
    """The frames of one visit in the window: (frames, max ms, p99 ms, visit ms)."""
    log_file = os.path.join(work, "app.log")
    times_file = os.path.join(work, "frames.txt")
    env = dict(os.environ, DISPLAY=display.name, SDL_VIDEODRIVER="x11",
               SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy",
               PONDRIX_FRAME_TIMES=times_file)
    with open(log_file, "w") as log:
        app = subprocess.Popen(
            [os.environ["PONDRIX"], "--window", "%dx%d" % WINDOW, "--documents",
             os.path.join(work, "documents"), "--temp", os.path.join(work, "temp"),
             "--resources", RESOURCES, "--service-url", url, "--probe-url", url,
             "--day", "12", "--log-level", "debug"], env=env, stdout=log,
            stderr=subprocess.STDOUT)

    def logged(text):
        with open(log_file) as log:
            return any(text in line for line in log)

    try:
        if not wait_for(lambda: logged("scene: flair"), 30):
            return None
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Pondrix$"],
                                env=env, stdout=subprocess.PIPE, text=True,
                                timeout=20).stdout.split()[0]
        time.sleep(2.5)  # Continue fades in after 1.5 s
        tapped = time.time()
        subprocess.run(["xdotool", "mousemove", "--window", window,
                        str(CONTINUE[0] * WINDOW[0] // 768), str(CONTINUE[1] * WINDOW[1] // 1024),
                        "click", "1"], env=env, check=True, timeout=10)
        if not wait_for(lambda: logged("packages: %d rows listed" % listed), SETTLE_MS / 1000):
            return None
        done = time.time()
        time.sleep(0.5)
    finally:
        app.terminate()
        app.wait()
    durations = []
    with open(times_file) as frames:
        for line in frames:
            start_us, duration_us = (int(v) for v in line.split())
            if tapped * 1e6 <= start_us <= (done + 0.5) * 1e6:
                durations.append(duration_us / 1000)
    if not durations:
        return None
    durations.sort()
    p99 = durations[min(len(durations) - 1, int(round(0.99 * (len(durations) - 1))))]
    return len(durations), durations[-1], p99, (done - tapped) * 1000


def window(packages):
    with served_catalogue(packages, "packages-window-") as (work, service):
        display = Display()
        try:
            os.makedirs(os.path.join(work, "temp"))
            for visit in ("first", "repeat"):
                seen = window_visit(display, service.url, work, packages + 2)
                if seen is None:
                    print("window %s %d not measured" % (visit, packages), flush=True)
                    continue
                print("window %s %d %d %.1f %.1f %.0f" % ((visit, packages) + seen), flush=True)
        finally:
            display.stop()


def main(argv):
    if len(argv) >= 4 and argv[1] == "catalogue":
        make_catalogue(argv[2], int(argv[3]))
    elif len(argv) >= 4 and argv[1] == "compare":
        compare(int(argv[2]), int(argv[3]))
    elif len(argv) >= 3 and argv[1] == "window":
        window(int(argv[2]))
    elif len(argv) >= 4 and argv[1] == "rounds":
        rounds(int(argv[2]), int(argv[3]), "--no-floor" not in argv)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
