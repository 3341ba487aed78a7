#!/usr/bin/env python3
"""What makes the browser app installable and lets it run offline, for the site that
scripts/web/build has laid out: the app's picture and icon inlined in the page (its
loading page shows them from the first byte), the web app manifest (manifest.json) with the icons from
the resource generator among the site's files, and the service worker (sw.js) of this
version of the site, which names every file it keeps.

    offline_files.py PAGE_FOLDER SITE
PAGE_FOLDER holds the templates (platform/backends/web/page); SITE/index.html is
rewritten, SITE/manifest.json and SITE/sw.js are written."""

import base64
import hashlib
import json
import os
import re
import sys

PICTURE = "/resources/icons/pondrix-128.png"  # on the loading page
ICON = "/resources/icons/pondrix-32.png"  # in the browser's tab
ICON_SIZES = [128, 256, 512]


def listed(page, name):
    """The JSON object the page assigns to var NAME."""
    found = re.search(r"var " + name + r" = (\{.*?\});", page, re.S)
    if not found:
        sys.exit(f"the page lists no {name}")
    return json.loads(found.group(1))


def main():
    templates, site = sys.argv[1:3]
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    files = listed(page, "PONDRIX_FILES")
    resources = listed(page, "PONDRIX_RESOURCES")

    for placeholder, path in (("PONDRIX_PICTURE", PICTURE), ("PONDRIX_ICON", ICON)):
        with open(os.path.join(site, resources[path][0]), "rb") as f:
            page = page.replace(placeholder,
                                "data:image/png;base64," + base64.b64encode(f.read()).decode())
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page)

    with open(os.path.join(templates, "manifest.json")) as f:
        manifest = json.load(f)
    manifest["icons"] = [
        {"src": resources[f"/resources/icons/pondrix-{side}.png"][0], "sizes": f"{side}x{side}",
         "type": "image/png", "purpose": "any"} for side in ICON_SIZES]
    manifest_text = json.dumps(manifest, indent=2) + "\n"
    with open(os.path.join(site, "manifest.json"), "w") as f:
        f.write(manifest_text)

    core = ["./", "manifest.json", *sorted(files.values())]
    names = {entry[0]: path for path, entry in resources.items()}
    version = hashlib.sha256((page + manifest_text).encode()).hexdigest()[:16]
    with open(os.path.join(templates, "sw.js")) as f:
        worker = f.read()
    for placeholder, value in (("'PONDRIX_VERSION'", json.dumps(version)),
                               ("PONDRIX_CORE", json.dumps(core)),
                               ("PONDRIX_RESOURCE_NAMES", json.dumps(names, separators=(",", ":")))):
        if placeholder not in worker:
            sys.exit(f"sw.js has no {placeholder}")
        worker = worker.replace(placeholder, value, 1)
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
