#!/usr/bin/env python3
"""A slow line to the content service for a window session: the browser tests' proxy on
127.0.0.1 passing every request through, the answers whose paths end in SUFFIX at BYTES
bytes every 100 ms with their length declared first, so that a download takes seconds
and its progress can be watched. Prints its base URL on the first line, then serves until
it is stopped.

    slow_line.py UPSTREAM_URL SUFFIX BYTES"""

import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from cutting_proxy import CuttingProxy  # noqa: E402


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    proxy = CuttingProxy(sys.argv[1], paced_suffixes=[sys.argv[2]], pace_bytes=int(sys.argv[3]))
    print(proxy.url, flush=True)
    threading.Event().wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
