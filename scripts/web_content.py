#!/usr/bin/env python3
"""The content folder as the browser build packs it (cmake/Web.cmake runs it before the link).

    web_content.py CONTENT OUT     mirrors CONTENT into OUT; files no longer in CONTENT are removed

A PNG that brotli packs smaller with its image data stored in deflate's uncompressed blocks is written
so (its pixels, filters and other chunks the same): the site sends the package with brotli, which packs
the raw rows of the game's drawn pictures a sixth smaller than deflate did inside each (about 8 kB less
before the first frame). Pictures deflate packs far better (a smooth gradient) stay as they are, so the
package in memory grows by about 1 MB. A JSON file (scenes, templates, clips) is written without the
spaces and line breaks that lay it out for people, its values the same (2.5 kB less before the first
frame). Everything else is copied as it is.
"""

import json
import os
import struct
import subprocess
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    at = len(PNG_SIGNATURE)
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        yield kind, data[at + 8 : at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def stored_png(data):
    """The same PNG with its IDAT stream uncompressed; None when it is not a PNG this can read."""
    if not data.startswith(PNG_SIGNATURE):
        return None
    parts = list(chunks(data))
    try:
        pixels = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    except zlib.error:
        return None  # the game's own check names what is wrong with it
    out = [PNG_SIGNATURE]
    written = False
    for kind, body in parts:
        if kind == b"IDAT":
            if not written:
                out.append(chunk(kind, zlib.compress(pixels, 0)))
                written = True
            continue
        out.append(chunk(kind, body))
    return b"".join(out)


def brotli_size(data):
    return len(subprocess.run(["brotli", "-q", "11", "-c"], input=data, capture_output=True, check=True).stdout)


def packed_png(data):
    stored = stored_png(data)
    return stored if stored is not None and brotli_size(stored) < brotli_size(data) else data


def no_constant(name):
    raise ValueError(f"{name} is not JSON")


def reject_duplicates(pairs):
    keys = [key for key, _ in pairs]
    if len(set(keys)) != len(keys):
        raise ValueError("a key given twice")
    return dict(pairs)


def json_values(data):
    return json.loads(data.decode("utf-8"), parse_constant=no_constant, object_pairs_hook=reject_duplicates)


def packed_json(data):
    """The same document without layout; as it was when it is not plain JSON (the game's check then
    names what is wrong with it) or when its values would not read back the same."""
    try:
        values = json_values(data)
    except (ValueError, RecursionError):
        return data
    packed = json.dumps(values, ensure_ascii=False, separators=(",", ":"), allow_nan=False).encode("utf-8")
    return packed if json_values(packed) == values and len(packed) < len(data) else data


def write_if_changed(path, data):
    if os.path.isfile(path):
        with open(path, "rb") as old:
            if old.read() == data:
                return
    with open(path, "wb") as new:
        new.write(data)


def mirror(content, out):
    wanted = set()
    for folder, _, names in os.walk(content):
        relative = os.path.relpath(folder, content)
        os.makedirs(os.path.join(out, relative), exist_ok=True)
        for name in names:
            source = os.path.join(folder, name)
            target = os.path.normpath(os.path.join(out, relative, name))
            wanted.add(target)
            with open(source, "rb") as file:
                data = file.read()
            if name.lower().endswith(".png"):
                data = packed_png(data)
            elif name.lower().endswith(".json"):
                data = packed_json(data)
            write_if_changed(target, data)
    for folder, _, names in os.walk(out, topdown=False):
        for name in names:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)
        if folder != out and not os.listdir(folder):
            os.rmdir(folder)


def main():
    if len(sys.argv) != 3:
        print("usage: web_content.py CONTENT OUT", file=sys.stderr)
        sys.exit(2)
    content, out = sys.argv[1], sys.argv[2]
    if os.path.realpath(content) == os.path.realpath(out):
        print("web_content.py: OUT must not be CONTENT", file=sys.stderr)
        sys.exit(2)
    os.makedirs(out, exist_ok=True)
    mirror(content, out)


if __name__ == "__main__":
    main()
