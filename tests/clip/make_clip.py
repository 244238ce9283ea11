#!/usr/bin/env python3
"""Generates the CLIP test documents and the pixels each must render to.

    make_clip.py fixtures OUT   documents, expected renders (.rgba) and
                                decoded previews (.preview.rgba) in OUT
    make_clip.py bench OUT      a 4000 x 3000 document of 20 layers
"""
import os
import sys
import zlib

from clip_expect import blend, mode_of
from clip_writer import TILE, Document, attribute, png, tag, tile_data, u32


def noise(seed):
    """A small deterministic generator of bytes."""
    state = [seed * 2654435761 % 4294967296 or 1]

    def next_byte():
        state[0] = (state[0] * 1103515245 + 12345) % 2147483648
        return state[0] >> 16 & 255
    return next_byte


class Layer:
    """One row of the Layer table and what it draws."""

    def __init__(self, kind="raster", **options):
        self.kind = kind
        self.children = options.pop("children", [])
        self.visible = options.pop("visible", True)
        self.opacity = options.pop("opacity", 256)
        self.code = options.pop("mode", 0)
        self.clip = options.pop("clip", False)
        self.color = options.pop("color", None)
        self.raster = options.pop("raster", None)  # Surface
        self.mask = options.pop("mask", None)      # Surface of layout mask8
        self.offset = options.pop("offset", (0, 0))
        self.offscr = options.pop("offscr", (0, 0))
        self.mask_offset = options.pop("mask_offset", (0, 0))
        self.mask_offscr = options.pop("mask_offscr", (0, 0))
        self.extra = options


class Surface:
    def __init__(self, width, height, layout, pixel, fill=None, columns=None, keep_empty=False):
        self.width, self.height, self.layout, self.pixel, self.fill = width, height, layout, pixel, fill
        self.columns, self.keep_empty = columns, keep_empty

    def rgba(self, x, y):
        p = self.pixel(x, y)
        return (p, p, p, 255) if self.layout == "mask8" else p


KIND_COLUMNS = {
    "root": {"LayerType": 256}, "paper": {"LayerType": 1584}, "folder": {"LayerType": 0, "LayerFolder": 1},
    "raster": {"LayerType": 1}, "text": {"LayerType": 0, "TextLayerType": 1, "TextLayerString": "caption"},
    "other": {"LayerType": 0},
}


def write_tree(doc, layer, ids):
    """Rows for `layer` and its subtree; returns the layer's id."""
    me = ids[0]
    ids[0] += 1
    child_ids = [write_tree(doc, child, ids) for child in layer.children]
    fields = dict(KIND_COLUMNS[layer.kind])
    fields.update(MainId=me, CanvasId=1, LayerName="layer %d" % me, LayerOpacity=layer.opacity,
                  LayerComposite=layer.code, LayerClip=int(layer.clip),
                  LayerVisibility=int(layer.visible) | (2 if layer.mask else 0),
                  LayerFirstChildIndex=child_ids[0] if child_ids else 0,
                  LayerOffsetX=layer.offset[0], LayerOffsetY=layer.offset[1],
                  LayerRenderOffscrOffsetX=layer.offscr[0], LayerRenderOffscrOffsetY=layer.offscr[1],
                  LayerMaskOffsetX=layer.mask_offset[0], LayerMaskOffsetY=layer.mask_offset[1],
                  LayerMaskOffscrOffsetX=layer.mask_offscr[0], LayerMaskOffscrOffsetY=layer.mask_offscr[1])
    if layer.color:
        fields.update(DrawColorMainRed=layer.color[0] << 24 | 0x123456, DrawColorMainGreen=layer.color[1] << 24,
                      DrawColorMainBlue=layer.color[2] << 24)
    for surface, column in ((layer.raster, "LayerRenderMipmap"), (layer.mask, "LayerLayerMaskMipmap")):
        if surface:
            fields[column] = doc.offscreen(surface.width, surface.height, surface.layout, surface.pixel, surface.fill,
                                           columns=surface.columns, keep_empty=surface.keep_empty)
    fields.update(layer.extra)
    layer.row = fields
    doc.layers.append(fields)  # the same dict: sibling links are added later
    return me


def link_siblings(layer):
    for a, b in zip(layer.children, layer.children[1:]):
        a.row["LayerNextIndex"] = b.row["MainId"]
    for child in layer.children:
        link_siblings(child)


def build(width, height, root, preview=None):
    doc = Document(width, height, root=1)
    write_tree(doc, root, [1])
    link_siblings(root)
    doc.preview = preview
    return doc


# --- The expected render, step by step as the reader must do it ---

def place(surface, x, y, width, height, out, bpp):
    for Y in range(max(y, 0), min(y + surface.height, height)):
        for X in range(max(x, 0), min(x + surface.width, width)):
            v = surface.rgba(X - x, Y - y) if bpp == 4 else surface.pixel(X - x, Y - y)
            if bpp == 4:
                out[(Y * width + X) * 4:(Y * width + X) * 4 + 4] = bytes(v)
            else:
                out[Y * width + X] = v


def render_layer(layer, width, height):
    if layer.kind in ("root", "folder"):
        picture = bytearray(width * height * 4)
        composite(layer.children, picture, width, height)
    elif layer.kind == "paper":
        picture = bytearray(bytes(list(layer.color or (255, 255, 255)) + [255]) * (width * height))
    else:
        if not layer.raster:
            return None
        picture = bytearray(width * height * 4)
        place(layer.raster, layer.offset[0] + layer.offscr[0], layer.offset[1] + layer.offscr[1], width, height,
              picture, 4)
    if layer.mask:
        m = layer.mask
        mask = bytearray([m.fill[3] if m.fill else 0] * (width * height))
        place(m, layer.offset[0] + layer.mask_offset[0] + layer.mask_offscr[0],
              layer.offset[1] + layer.mask_offset[1] + layer.mask_offscr[1], width, height, mask, 1)
        for i in range(width * height):
            picture[4 * i + 3] = (picture[4 * i + 3] * mask[i] + 127) // 255
    return picture


def composite(nodes, target, width, height):
    i = 0
    while i < len(nodes):
        j = i + 1
        while j < len(nodes) and nodes[j].clip:
            j += 1
        base = nodes[i]
        if base.visible:
            if (j == i + 1 and base.kind == "folder" and mode_of(base.code) == "PassThrough" and base.opacity == 256
                    and not base.mask):
                composite(base.children, target, width, height)
            else:
                picture = render_layer(base, width, height)
                if picture is not None:
                    for k in range(i + 1, j):
                        if nodes[k].visible:
                            r = render_layer(nodes[k], width, height)
                            if r is not None:
                                blend(picture, r, mode_of(nodes[k].code), nodes[k].opacity, True)
                    blend(target, picture, mode_of(base.code), base.opacity, False)
        i = j


def expected_render(width, height, root):
    target = bytearray(width * height * 4)
    composite(root.children, target, width, height)
    return bytes(target)


# --- The documents ---

def layers_document():
    """Every tile layout, partial and missing tiles, offsets off the canvas,
    a small mask, clipping, pass-through and plain folders, paper."""
    W, H = 300, 260

    def color_a(x, y):
        if x >= 256 and y >= 256:
            return (10, 20, 30, 40)  # the fill: that tile carries no data
        return ((x * 3) & 255, (y * 5) & 255, (x + y) & 255, 255 if x < 120 else (x * 7 + y) & 255)

    def gray_b(x, y):
        v = (x * 2 + y) & 255
        return (v, v, v, 255 if (x // 10 + y // 10) % 2 else 90)

    def color_c(x, y):
        return (200, (x * 11) & 255, 60, 255 if y < 100 else 128)

    def mono(x, y):
        v = 255 if (x // 3 + y // 5) % 2 else 0
        return (v, v, v, 0 if x % 17 == 0 else 255)

    def mask_m(x, y):
        return (x * 4 + y * 3) & 255

    def random_surface(seed, w, h, layout="color32"):
        rnd = noise(seed)
        pixels = [(rnd(), rnd(), rnd(), rnd() | 1) for _ in range(w * h)]
        if layout == "gray8":
            pixels = [(p[0], p[0], p[0], p[3]) for p in pixels]
        return Surface(w, h, layout, lambda x, y: pixels[y * w + x])

    root = Layer("root", children=[
        Layer("paper", color=(240, 230, 200)),
        Layer(raster=Surface(340, 300, "color32", color_a, fill=(10, 20, 30, 40)), offset=(-50, 30), offscr=(10, -5)),
        Layer(raster=Surface(120, 90, "gray8", gray_b), offset=(200, 200), mode=2, opacity=200),
        Layer(raster=Surface(150, 150, "color32", color_c), offset=(20, 20),
              mask=Surface(80, 60, "mask8", mask_m, fill=(0, 0, 0, 64)), mask_offset=(10, 7), mask_offscr=(5, 3)),
        Layer(raster=Surface(200, 100, "mono1", mono), offset=(0, 50), mode=14, opacity=180, clip=True),
        Layer(raster=random_surface(3, 40, 40), offset=(30, 30), clip=True, visible=False),
        Layer(raster=random_surface(4, 60, 50), offset=(60, 40), clip=True, mode=36),
        Layer("folder", mode=30, children=[
            Layer(raster=random_surface(5, 90, 70), offset=(150, 10), mode=8),
            Layer(raster=random_surface(6, 90, 70), offset=(170, 40), mode=21, opacity=220),
        ]),
        Layer("folder", opacity=160, children=[
            Layer(raster=random_surface(7, 100, 80), offset=(100, 150), mode=25),
            Layer("folder", mode=30, opacity=200, children=[
                Layer(raster=random_surface(8, 70, 60, "gray8"), offset=(120, 170), mode=15),
            ]),
        ]),
        Layer(raster=random_surface(9, 50, 50), offset=(5, 5), visible=False),
        Layer(raster=random_surface(10, 30, 30), offset=(1000, 1000)),
        Layer(raster=random_surface(11, 30, 30), offset=(-1000, 40)),
        Layer("other"),
        Layer("text", raster=Surface(300, 20, "gray8", lambda x, y: (x & 255, x & 255, x & 255, 200), columns=3,
                                     keep_empty=True), offset=(0, 235), mode=7),
    ])
    preview = png(3, 2, 6, 8, [bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0])] * 2)
    return build(W, H, root, (W, H, preview)), expected_render(W, H, root)


def modes_document():
    """Every blend mode, each once onto the picture below and once clipped."""
    W, H = 48, 32
    rnd = noise(42)

    def random_surface(opaque):
        pixels = [(rnd(), rnd(), rnd(), 255 if opaque else (0, 255, rnd(), rnd())[rnd() & 3]) for _ in range(W * H)]
        return Surface(W, H, "color32", lambda x, y: pixels[y * W + x])

    children = [Layer(raster=random_surface(False))]
    opacities = [256, 200, 128, 77, 255, 1]
    for n, code in enumerate(list(range(27)) + [30, 36, 27, 31, -1]):
        children.append(Layer(raster=random_surface(n % 3 == 0), mode=code, opacity=opacities[n % len(opacities)]))
        children.append(Layer(raster=random_surface(n % 4 == 0), mode=code, opacity=opacities[(n + 1) % 6], clip=True))
    root = Layer("root", children=children)
    return build(W, H, root), expected_render(W, H, root)


def preview_documents():
    """Previews in several PNG colour types, with the RGBA each decodes to."""
    w, h = 5, 3
    grey = [bytes((x * 60 + y) & 255 for x in range(w)) for y in range(h)]
    rgb = [bytes(v for x in range(w) for v in (x * 50, y * 90, 200)) for y in range(h)]
    rgb16 = [bytes(v for x in range(w) for v in (x * 50, 7, y * 90, 9, 200, 1)) for y in range(h)]
    ga = [bytes(v for x in range(w) for v in (x * 50, 255 - x * 40)) for y in range(h)]
    rgba = [bytes(v for x in range(w) for v in (x * 50, y * 90, 10, x * 60)) for y in range(h)]
    grey1 = [bytes([0b10110000]) for _ in range(h)]
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    indexed = [bytes((x + y) % 3 for x in range(w)) for y in range(h)]

    def px(fn):
        return bytes(v for y in range(h) for x in range(w) for v in fn(x, y))
    cases = {
        "grey": (png(w, h, 0, 8, grey), px(lambda x, y: (grey[y][x],) * 3 + (255,))),
        "grey1": (png(w, h, 0, 1, grey1), px(lambda x, y: (255 * ((0b10110000 >> (7 - x)) & 1),) * 3 + (255,))),
        "grey_trns": (png(w, h, 0, 8, grey, trns=b"\x00\x3c"),
                      px(lambda x, y: (grey[y][x],) * 3 + (0 if grey[y][x] == 60 else 255,))),
        "rgb": (png(w, h, 2, 8, rgb), px(lambda x, y: (x * 50, y * 90, 200, 255))),
        "rgb16": (png(w, h, 2, 16, rgb16), px(lambda x, y: (x * 50, y * 90, 200, 255))),
        "grey_alpha": (png(w, h, 4, 8, ga), px(lambda x, y: (x * 50,) * 3 + (255 - x * 40,))),
        "rgba": (png(w, h, 6, 8, rgba), px(lambda x, y: (x * 50, y * 90, 10, x * 60))),
        "palette": (png(w, h, 3, 8, indexed, palette=palette, trns=b"\xff\x80"),
                    px(lambda x, y: palette[(x + y) % 3] + ((255, 128, 255)[(x + y) % 3],))),
    }
    for name, (data, pixels) in cases.items():
        doc = build(8, 6, Layer("root"), (800, 600, data))
        yield "preview_" + name, doc, pixels


def conversion_documents():
    """What picture a conversion takes: a preview of the canvas's own size
    (used as it is, although the paper under it is black), and a preview of
    half the canvas that the render agrees with (the render is taken)."""
    rows = [bytes(v for x in range(5) for v in (x * 50, y * 90, 200)) for y in range(3)]
    black = Layer("root", children=[Layer("paper", color=(0, 0, 0))])
    yield "preview_canvas", build(5, 3, black, (5, 3, png(5, 3, 2, 8, rows)))
    teal = Layer("root", children=[Layer("paper", color=(20, 140, 160))])
    yield "render_matches", build(8, 6, teal, (4, 3, png(4, 3, 2, 8, [bytes((20, 140, 160)) * 4] * 3)))


def hostile_documents():
    """Files built to make a careless reader hang or allocate without end."""
    # Two folders on each of 30 levels, both holding the same next level.
    doc = Document(64, 64, root=1)
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerFirstChildIndex=10)
    for level in range(30):
        a, b, below = 10 + 2 * level, 11 + 2 * level, 12 + 2 * level
        child = below if level < 29 else 0
        doc.layer(MainId=a, LayerFolder=1, LayerVisibility=1, LayerOpacity=256, LayerNextIndex=b, LayerFirstChildIndex=child)
        doc.layer(MainId=b, LayerFolder=1, LayerVisibility=1, LayerOpacity=256, LayerFirstChildIndex=child)
    yield "hostile_shared_tree", doc.bytes()

    # One tile that claims to inflate to 4 GiB.
    doc = Document(64, 64, root=1)
    mip = doc.offscreen(64, 64, "color32", lambda x, y: (1, 2, 3, 255))
    ident, data = doc.externals[0]
    at = data.index(tag("BlockDataBeginChunk")) + len(tag("BlockDataBeginChunk")) + 4
    doc.externals[0] = (ident, data[:at] + u32(0xFFFFFFFF) + data[at + 4:])
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerFirstChildIndex=2)
    doc.layer(MainId=2, LayerType=1, LayerVisibility=1, LayerOpacity=256, LayerRenderMipmap=mip)
    yield "hostile_tile_4g", doc.bytes()

    # A canvas of 2^31 x 2^31.
    doc = Document(2 ** 31, 2 ** 31, root=1)
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerFirstChildIndex=2)
    doc.layer(MainId=2, LayerType=1584, LayerVisibility=1, LayerOpacity=256)
    yield "hostile_canvas_2g", doc.bytes()

    # An offscreen of 2^31 x 2^31 without tile data.
    doc = Document(64, 64, root=1)
    doc.offscreens.append((7, attribute(2 ** 31, 2 ** 31, 0, 0, "color32", None), None))
    doc.mipmap_infos.append((8, 7, 0))
    doc.mipmaps.append((9, 8))
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerFirstChildIndex=2)
    doc.layer(MainId=2, LayerType=1, LayerVisibility=1, LayerOpacity=256, LayerRenderMipmap=9)
    yield "hostile_offscreen_2g", doc.bytes()

    # A view named Layer that never ends.
    doc = Document(64, 64, root=1)
    doc.view_sql = ("CREATE VIEW Layer AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
                    " SELECT x AS MainId, x + 1 AS LayerFirstChildIndex FROM n")
    yield "hostile_view_layer", doc.bytes()

    # Three thousand layers of a whole 8192 x 8192 canvas: hours of blending.
    yield "hostile_many_layers", stacked_document(8192, 8192, 3000, half_transparent_tile()).bytes()


def write(out, name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def fixtures(out):
    for name, make in (("layers", layers_document), ("modes", modes_document)):
        doc, pixels = make()
        write(out, name + ".clip", doc.bytes())
        write(out, name + ".rgba", pixels)
    for name, doc, pixels in preview_documents():
        write(out, name + ".clip", doc.bytes())
        write(out, name + ".preview.rgba", pixels)
    for name, data in hostile_documents():
        write(out, name + ".clip", data)
    for name, doc in conversion_documents():
        write(out, name + ".clip", doc.bytes())
    # No preview: a conversion renders its 64 layers of 16 tiles each.
    write(out, "long_render.clip", stacked_document(1024, 1024, 64, half_transparent_tile()).bytes())


def seeds(out):
    """Starting inputs of the tile fuzz target: a length, an attribute, tiles."""
    from clip_writer import tile_bytes, tile_record
    for n, (layout, w, h) in enumerate((("color32", 300, 20), ("gray8", 40, 40), ("mono1", 20, 9), ("mask8", 16, 300))):
        pixel = (lambda x, y: (x * 9 + y) & 255) if layout == "mask8" else (lambda x, y: (x & 255, x & 255, x & 255, 255))
        columns, rows = -(-w // TILE), -(-h // TILE)
        blob = attribute(w, h, columns, rows, layout, (1, 2, 3, 4))
        records = [tile_record(i, tile_bytes(layout, pixel, (i % columns) * TILE, (i // columns) * TILE, w, h) if i % 2 == 0 else None)
                   for i in range(columns * rows)]
        write(out, "seed%d.bin" % n, len(blob).to_bytes(2, "big") + blob + tile_data(records))


def repeated_offscreen(doc, width, height, layout, tiles, size):
    """An offscreen whose tiles repeat the given compressed tiles in turn,
    written without computing a pixel, so large documents are quick to make.
    Returns the id of its mipmap."""
    columns, rows = -(-width // TILE), -(-height // TILE)
    records = []
    for i in range(columns * rows):
        z = tiles[i % len(tiles)]
        body = (tag("BlockDataBeginChunk") + u32(i) + u32(size) + u32(0) + u32(0) + u32(1) + u32(len(z) + 4) +
                len(z).to_bytes(4, "little") + z + tag("BlockDataEndChunk"))
        records.append(u32(len(body) + 4) + body)
    ident = "extrnlid%032X" % doc.new_id()
    doc.externals.append((ident, tile_data(records)))
    off = doc.new_id()
    doc.offscreens.append((off, attribute(width, height, columns, rows, layout, None), ident))
    info, mip = doc.new_id(), doc.new_id()
    doc.mipmap_infos.append((info, off, 0))
    doc.mipmaps.append((mip, info))
    return mip


def stacked_document(width, height, count, shared_tile):
    """`count` layers in a row, all showing one offscreen of the canvas's
    size whose tiles are all `shared_tile`: a lot of rendering from a few
    hundred kilobytes."""
    doc = Document(width, height, root=1)
    mip = repeated_offscreen(doc, width, height, "color32", [shared_tile], TILE * TILE * 5)
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerOpacity=256, LayerFirstChildIndex=2)
    for n in range(count):
        doc.layer(MainId=2 + n, LayerType=1, LayerVisibility=1, LayerOpacity=200, LayerComposite=(0, 2, 8)[n % 3],
                  LayerRenderMipmap=mip, LayerNextIndex=3 + n if n + 1 < count else 0)
    return doc


def half_transparent_tile():
    """One colour at alpha 96: a few hundred bytes compressed."""
    return zlib.compress(bytes([96]) * (TILE * TILE) + bytes((40, 120, 200, 0)) * (TILE * TILE), 9)


def bench(out):
    """4000 x 3000, twenty layers of whole-canvas tiles in mixed modes, a few
    folders and masks; the tile contents repeat, so writing it is quick."""
    W, H = 4000, 3000
    columns, rows = -(-W // TILE), -(-H // TILE)
    doc = Document(W, H, root=1)
    variants = []
    for seed in range(4):
        # Painted-looking tiles: gradients with a little grain, mostly opaque.
        rnd = noise(seed + 1)
        alpha = bytes(255 if (x + y * seed) % 300 < 200 else (x * 4) & 255 for y in range(TILE) for x in range(TILE))
        colour = bytearray((i // 4 * (seed + 1) + i % 4 * 60 + i // 4096) & 255 for i in range(TILE * TILE * 4))
        for i in range(0, len(colour), 16):
            colour[i] ^= rnd() & 7
        variants.append(zlib.compress(alpha + bytes(colour), 6))
    mask = zlib.compress(bytes((x + y) & 255 for y in range(TILE) for x in range(TILE)), 1)

    ids = iter(range(2, 100))
    layers = []
    modes = [0, 2, 8, 14, 15, 21, 23, 26, 36, 0]
    for n in range(20):
        fields = dict(MainId=next(ids), LayerType=1, LayerVisibility=1, LayerOpacity=256 if n % 3 else 200,
                      LayerComposite=modes[n % len(modes)], LayerClip=int(n % 7 == 3),
                      LayerRenderMipmap=repeated_offscreen(doc, W, H, "color32", variants[n % 4:] + variants[:n % 4], TILE * TILE * 5))
        if n % 5 == 4:
            fields.update(LayerVisibility=3, LayerLayerMaskMipmap=repeated_offscreen(doc, W, H, "mask8", [mask], TILE * TILE))
        layers.append(fields)
    folder = dict(MainId=next(ids), LayerType=0, LayerFolder=1, LayerVisibility=1, LayerOpacity=256, LayerComposite=0)
    # The top eight layers sit in a folder: one more canvas-sized level.
    folder["LayerFirstChildIndex"] = layers[12]["MainId"]
    for a, b in zip(layers[12:], layers[13:]):
        a["LayerNextIndex"] = b["MainId"]
    for a, b in zip(layers[:11], layers[1:12]):
        a["LayerNextIndex"] = b["MainId"]
    layers[11]["LayerNextIndex"] = folder["MainId"]
    doc.layer(MainId=1, LayerType=256, LayerVisibility=1, LayerOpacity=256, LayerFirstChildIndex=layers[0]["MainId"])
    for fields in layers + [folder]:
        doc.layer(**fields)
    write(out, "bench_4000x3000.clip", doc.bytes())


if __name__ == "__main__":
    mode, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    {"fixtures": fixtures, "bench": bench, "seeds": seeds}[mode](out)
