#!/usr/bin/env python3
"""What the browser app's wasm is made of, by library.

    web_wasm_size.py APP.wasm PROFILED.wasm LIBRARY.a...

APP.wasm is the shipped module: its size, raw and gzip-compressed. PROFILED.wasm is
the same link with a name section (--profiling-funcs): each function's body in its
code section is counted for the library that defines a symbol of that name (nm on
each LIBRARY.a, in link order: the first one wins). The project's own libraries are
counted together as "ours"; what no library defines is emscripten's libc, libc++ and
runtime glue.
"""

import gzip
import os
import subprocess
import sys
from collections import Counter


def leb(data, pos):
    value = shift = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, pos


def sections(data):
    pos = 8  # magic and version
    while pos < len(data):
        sid = data[pos]
        size, pos = leb(data, pos + 1)
        yield sid, data[pos:pos + size]
        pos += size


def name_of(body):
    length, pos = leb(body, 0)
    return body[pos:pos + length].decode("utf-8", "replace"), pos + length


def imported_functions(body):
    count, pos = leb(body, 0)
    functions = 0
    for _ in range(count):
        for _ in range(2):  # module and field names
            length, pos = leb(body, pos)
            pos += length
        kind = body[pos]
        pos += 1
        if kind == 0:  # function: type index
            _, pos = leb(body, pos)
            functions += 1
        elif kind == 1:  # table: element type, limits
            pos += 1
            flags, pos = leb(body, pos)
            _, pos = leb(body, pos)
            if flags & 1:
                _, pos = leb(body, pos)
        elif kind == 2:  # memory: limits
            flags, pos = leb(body, pos)
            _, pos = leb(body, pos)
            if flags & 1:
                _, pos = leb(body, pos)
        elif kind == 3:  # global: type, mutability
            pos += 2
        elif kind == 4:  # tag: attribute, type index
            pos += 1
            _, pos = leb(body, pos)
    return functions


def function_names(body):
    pos = len("name") + 1
    names = {}
    while pos < len(body):
        kind = body[pos]
        size, pos = leb(body, pos + 1)
        if kind == 1:
            count, p = leb(body, pos)
            for _ in range(count):
                index, p = leb(body, p)
                length, p = leb(body, p)
                names[index] = body[p:p + length].decode("utf-8", "replace")
                p += length
        pos += size
    return names


def code_sizes(data):
    """Body size of every defined function by index, the function names, and the
    size of the data segments."""
    imports, sizes, names, data_bytes = 0, {}, {}, 0
    for sid, body in sections(data):
        if sid == 2:
            imports = imported_functions(body)
        elif sid == 10:
            count, pos = leb(body, 0)
            for i in range(count):
                size, pos = leb(body, pos)
                sizes[imports + i] = size
                pos += size
        elif sid == 11:
            data_bytes = len(body)
        elif sid == 0 and name_of(body)[0] == "name":
            names = function_names(body)
    return sizes, names, data_bytes


def label(archive):
    name = os.path.basename(archive)[3:-2]  # libNAME.a
    return "ours" if name.startswith("pondrix") else name


def defined_symbols(archive):
    """Mangled and demangled: the name section holds C++ names demangled."""
    symbols = set()
    for demangle in ([], ["--demangle"]):
        out = subprocess.run(["llvm-nm", "--defined-only", "--format=just-symbols", *demangle,
                              archive], capture_output=True, text=True, check=False).stdout
        symbols.update(line.strip() for line in out.splitlines() if line.strip())
    return symbols


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    shipped = open(argv[0], "rb").read()
    sizes, names, data_bytes = code_sizes(open(argv[1], "rb").read())
    owner = {}
    for archive in argv[2:]:
        for symbol in defined_symbols(archive):
            owner.setdefault(symbol, label(archive))
    by_library = Counter()
    for index, size in sizes.items():
        by_library[owner.get(names.get(index, ""), "libc, libc++, runtime")] += size
    code = sum(by_library.values())
    print(f"wasm {len(shipped)} bytes, {len(gzip.compress(shipped, 9))} gzip-compressed")
    print(f"code {code} bytes in {len(sizes)} functions (profiling link), data {data_bytes}")
    for library, size in by_library.most_common():
        print(f"  {library:24} {size:9} {100 * size / code:5.1f} %")


if __name__ == "__main__":
    main(sys.argv[1:])
