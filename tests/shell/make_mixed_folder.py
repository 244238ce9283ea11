#!/usr/bin/env python3
"""Writes folders of mixed files for the window tests and the tile benches.

    make_mixed_folder.py tiles OUT CLIP      16 files of the kinds a tile draws
                                             (pictures, PSD, CLIP, PDF, models,
                                             code, Markdown) into OUT
    make_mixed_folder.py paint OUT CLIP PUR  a PSD, a CLIP file, a board and a
                                             model into OUT
    make_mixed_folder.py rendered OUT        a one-page PDF and a model, the
                                             two kinds the page renders itself

CLIP and PUR name documents made by the CLIP and board generators of the
build (tests/clip/make_clip.py, tests/board/make_boards.py); they are copied.
"""
import os
import shutil
import struct
import sys
import zlib

import make_pdf  # beside this script


def png(width, height, pixel):
    """An RGB PNG whose pixel (x, y) is pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")


def bmp(width, height, pixel):
    """A 24-bit bottom-up BMP."""
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in range(height - 1, -1, -1):
        line = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        rows += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + info + rows


def psd(width, height, pixel):
    """An RGB Photoshop document with a composite and no layers."""
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, height, width, 8, 3)
    planes = bytearray()
    for c in range(3):
        planes += bytes(pixel(x, y)[c] for y in range(height) for x in range(width))
    return head + b"\0" * 12 + struct.pack(">H", 0) + bytes(planes)


def pdf(pages):
    """A PDF of 200 x 100 point pages, each a filled rectangle of its colour."""
    return make_pdf.pdf(["%s rg 20 20 160 60 re f" % colour for colour in pages], 200, 100)


CUBE_OBJ = "\n".join(["v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "v 0 0 1", "v 1 0 1", "v 1 1 1", "v 0 1 1",
                      "f 1 2 3 4", "f 5 8 7 6", "f 1 5 6 2", "f 2 6 7 3", "f 3 7 8 4", "f 5 1 4 8"]) + "\n"


def stl():
    v = [(0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10)]
    faces = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
    facet = lambda f: "facet normal 0 0 0\nouter loop\n%s\nendloop\nendfacet" % "\n".join(
        "vertex %d %d %d" % v[i] for i in f)
    return "solid t\n%s\nendsolid t\n" % "\n".join(facet(f) for f in faces)


def gltf():
    import base64
    import json
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    return json.dumps({
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "buffers": [{"byteLength": len(positions), "uri": "data:application/octet-stream;base64," + base64.b64encode(positions).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}],
    })


NOTES_MD = """# Field notes

A picture beside the file:

![the small photo](photo2.png)

```mermaid
graph LR
  A[Start] --> B[Finish]
```

- first point
- second point
"""

README_MD = "# Readme\n\nThis folder holds **sixteen** files of mixed kinds.\n\n1. one\n2. two\n"
MAIN_TS = "export function greet(name: string): string {\n  // Says hello.\n  return `hello ${name}`;\n}\n"
TOOL_PY = "import sys\n\n\ndef main():\n    print('tool', sys.argv[1:])\n\n\nif __name__ == '__main__':\n    main()\n"
APP_C = "#include <stdio.h>\n\nint main(void) {\n  printf(\"%d\\n\", 42);\n  return 0;\n}\n"


def noise(x, y):
    n = (x * 73856093 ^ y * 19349663) & 0xFFFFFF
    return (n & 255, n >> 8 & 255, n >> 16 & 255)


def write(out, name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(out, name), mode) as f:
        f.write(data)


def tiles(out, clip):
    # A large photo goes through the back end's thumbnails; a small one is shown as it is.
    write(out, "photo1.png", png(640, 480, noise))
    write(out, "photo2.png", png(48, 32, lambda x, y: (40, 120 + y * 3, 200)))
    write(out, "scan.bmp", bmp(64, 48, lambda x, y: (200, 80, x * 4)))
    write(out, "art.psd", psd(256, 192, lambda x, y: (255, 0, 0) if x < 128 else (0, 0, 255)))
    write(out, "art2.psd", psd(320, 200, lambda x, y: (x % 256, y, 128)))
    shutil.copyfile(clip, os.path.join(out, "paint.clip"))
    write(out, "doc.pdf", pdf(["0 0.6 0"]))
    write(out, "report.pdf", pdf(["0.8 0 0", "0 0 0.8"]))
    write(out, "cube.obj", CUBE_OBJ)
    write(out, "tetra.stl", stl())
    write(out, "tri.gltf", gltf())
    write(out, "main.ts", MAIN_TS)
    write(out, "tool.py", TOOL_PY)
    write(out, "app.c", APP_C)
    write(out, "notes.md", NOTES_MD)
    write(out, "readme.md", README_MD)


def paint(out, clip, board):
    write(out, "art.psd", psd(256, 192, lambda x, y: (255, 0, 0) if x < 128 else (0, 0, 255)))
    shutil.copyfile(clip, os.path.join(out, "paint.clip"))
    shutil.copyfile(board, os.path.join(out, "page.pur"))
    write(out, "cube.obj", CUBE_OBJ)


def rendered(out):
    write(out, "doc.pdf", pdf(["0 0.6 0"]))
    write(out, "cube.obj", CUBE_OBJ)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if kind == "rendered":
        rendered(out)
    elif kind == "tiles":
        tiles(out, sys.argv[3])
    elif kind == "paint":
        paint(out, sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown folder kind: " + kind)


if __name__ == "__main__":
    main()
