"""Screenshots checked at known spots, as the window tests do: a reference picture is
composed from the resources at their places in the 768x1024 content area, put into the
viewport as the app puts its content there (between bars), and a region of the browser's
screenshot must match it (ImageMagick, blurred RMSE). Pictures are kept in a work folder
for a look when a check fails."""

import base64
import os
import subprocess
import time

from browser import fit_content

CONTENT_W, CONTENT_H = 768, 1024
BACKDROP = "rgb(38,60,66)"  # the bars' colour (platform/backends/sdl/content_fit.h)
SHOT_PREFIX = "data:image/png;base64,"


def driver_shot(browser):
    """The page's `shot`: the frame drawn again at 768x1024, as PNG bytes."""
    answer = (browser.driver("shot frame.png") or "").strip()
    if not answer.startswith(SHOT_PREFIX):
        raise AssertionError(f"shot answered {answer[:200]!r}")
    png = base64.b64decode(answer[len(SHOT_PREFIX):], validate=True)
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("shot is not a PNG")
    width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
    if (width, height) != (CONTENT_W, CONTENT_H):
        raise AssertionError(f"shot is {width}x{height}")
    return png


class Pictures:
    def __init__(self, browser, resources, work):
        self.browser = browser
        self.resources = resources
        self.work = work
        os.makedirs(work, exist_ok=True)

    def reference(self, name, layers, width, height):
        """layers: (resource path, "WxH", "+X+Y") in content units, over white."""
        args = []
        for path, size, place in layers:
            full = os.path.join(self.resources, path)
            if not os.path.exists(full):
                raise FileNotFoundError(full)
            args += ["(", full, "-resize", f"{size}!", ")", "-geometry", place, "-composite"]
        out = os.path.join(self.work, f"ref_{name}.png")
        fx, fy, fw, fh = fit_content(width, height)
        subprocess.run(["convert", "-size", f"{width}x{height}", f"xc:{BACKDROP}",
                        "(", "-size", f"{CONTENT_W}x{CONTENT_H}", "xc:white", *args,
                        "-alpha", "off", "-resize", f"{fw}x{fh}!", ")",
                        "-geometry", f"+{fx}+{fy}", "-composite", out], check=True)
        return out

    def distortion(self, shot, ref, region, width, height):
        x, y, w, h = region
        fx, fy, fw, fh = fit_content(width, height)
        x0, y0 = fx + int(x * fw / CONTENT_W) + 1, fy + int(y * fh / CONTENT_H) + 1
        x1, y1 = fx + int((x + w) * fw / CONTENT_W) - 1, fy + int((y + h) * fh / CONTENT_H) - 1
        crop = f"{x1 - x0}x{y1 - y0}+{x0}+{y0}"
        out = subprocess.run(
            ["convert", shot, "-alpha", "off", "-crop", crop, "+repage", "-blur", "0x2",
             "(", ref, "-crop", crop, "+repage", "-blur", "0x2", ")",
             "-metric", "RMSE", "-compare", "-format", "%[distortion]", "info:"],
            capture_output=True, text=True)
        return float(out.stdout) if out.stdout.strip() else 1.0

    def distortion_now(self, name, layers, region):
        """How far the screen shows something else than the reference in the region."""
        width, height = self.browser.evaluate("[window.innerWidth, window.innerHeight]")
        ref = self.reference(name, layers, width, height)
        shot = os.path.join(self.work, f"shot_{name}.png")
        with open(shot, "wb") as f:
            f.write(self.browser.screenshot())
        return self.distortion(shot, ref, region, width, height)

    def expect(self, name, layers, region, limit=0.06, timeout=8, by_driver=False):
        """Fails unless the screenshot shows the reference in the content region. With
        by_driver, the picture is the driver's `shot` (the content area, unscaled)
        instead of the browser's screenshot of the viewport."""
        if by_driver:
            width, height, take = CONTENT_W, CONTENT_H, lambda: driver_shot(self.browser)
        else:
            width, height = self.browser.evaluate("[window.innerWidth, window.innerHeight]")
            take = self.browser.screenshot
        ref = self.reference(name, layers, width, height)
        shot = os.path.join(self.work, f"shot_{name}.png")
        deadline = time.monotonic() + timeout
        while True:
            with open(shot, "wb") as f:
                f.write(take())
            d = self.distortion(shot, ref, region, width, height)
            if d < limit:
                return d
            if time.monotonic() > deadline:
                raise AssertionError(f"{shot} does not show {ref} in content region {region} "
                                     f"(distortion {d:.3f}, limit {limit})")
            time.sleep(0.2)
