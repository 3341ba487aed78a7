#!/usr/bin/env python3
"""Puts the resources that the first frame does not need beside the page, each as a
file named by a hash of its contents (res.<hash>.<ext>, kept long by the browser), and
lists them in the page's PONDRIX_RESOURCES with their picture sizes, in the order the
app fetches them in the background: the packages screen's pictures first, the two
short sounds, then the built-in package's pictures (its first question first), the
music last.

    resource_files.py RESOURCES FIRST_FRAME_LIST SITE
FIRST_FRAME_LIST names what pondrix.data holds already; SITE/index.html is rewritten."""

import hashlib
import json
import os
import shutil
import struct
import sys

# Earlier scenes first: a path takes the rank of the first prefix it starts with; ""
# stands for the files at the top of the folder.
ORDER = ["tmp back/", "index_option2/", "images/", "", "sound/", "Free Ch Img/Index Img/",
         "Free Ch Img/Zebra/", "Free Ch Img/", "icons/", "music/"]
PLACEHOLDER = "var PONDRIX_RESOURCES = {};"


def rank(path):
    for k, prefix in enumerate(ORDER):
        if (prefix == "" and "/" not in path) or (prefix and path.startswith(prefix)):
            return k
    return len(ORDER)


def png_size(head):
    if head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR":
        return struct.unpack(">II", head[16:24])
    return None


def jpeg_size(data):
    """The frame header's size; markers are walked from the start."""
    if data[:2] != b"\xff\xd8":
        return None
    at = 2
    while at + 9 <= len(data):
        if data[at] != 0xFF:
            return None
        marker = data[at + 1]
        if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
            at += 2
            continue
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            h, w = struct.unpack(">HH", data[at + 5:at + 9])
            return w, h
        at += 2 + length
    return None


def picture_size(data):
    return png_size(data[:24]) or jpeg_size(data) or (0, 0)


def first_frame_entries(list_file):
    with open(list_file) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    resources, list_file, site = sys.argv[1:4]
    kept = first_frame_entries(list_file)
    paths = []
    for folder, dirs, files in os.walk(resources):
        dirs.sort()
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), resources).replace(os.sep, "/")
            if not any(rel == k or rel.startswith(k + "/") for k in kept):
                paths.append(rel)
    paths.sort(key=lambda p: (rank(p), p))
    listed = {}
    for rel in paths:
        with open(os.path.join(resources, rel), "rb") as f:
            data = f.read()
        ext = os.path.splitext(rel)[1].lstrip(".").lower() or "data"
        name = f"res.{hashlib.sha256(data).hexdigest()[:16]}.{ext}"
        if not os.path.exists(os.path.join(site, name)):
            shutil.copyfile(os.path.join(resources, rel), os.path.join(site, name))
        listed["/resources/" + rel] = [name, *picture_size(data)]
    page = os.path.join(site, "index.html")
    with open(page) as f:
        text = f.read()
    if PLACEHOLDER not in text:
        sys.exit(f"{page} has no {PLACEHOLDER}")
    text = text.replace(PLACEHOLDER, "var PONDRIX_RESOURCES = "
                        + json.dumps(listed, separators=(",", ":")) + ";")
    with open(page, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
