"""Writes CLIP STUDIO paint files from a plain description of their layers.

The container is a run of chunks after a 24-byte header; the layer records,
mipmap chains, offscreen attributes and the preview live in an SQLite
database in one chunk; each offscreen's pixels are 256 x 256 zlib tiles in
an external-data chunk. Every integer is big-endian, except the compressed
length of a tile, which is little-endian.
"""
import sqlite3
import struct
import zlib

TILE = 256

# layout name -> (parameters[0], parameters[2], parameters[6], parameters[8], parameters[14])
LAYOUTS = {
    "color32": (33, 4, 256, 1024, 0),
    "gray8": (17, 1, 256, 256, 0),
    "mono1": (17, 1, 32, 32, 1),
    "mask8": (1, 0, 256, 0, 0),
}


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def u64(v):
    return struct.pack(">Q", v)


def tag(name):
    units = name.encode("utf-16-be")
    return u32(len(units) // 2) + units


def chunk(kind, body):
    return b"CHNK" + kind + u64(len(body)) + body


def container(database, externals):
    out = b"CSFCHUNK" + b"\x00" * 8 + u64(24)
    out += chunk(b"Head", u64(1) + b"\x00" * 8 + u64(16) + bytes(range(16)))
    for ident, data in externals:
        ident = ident.encode()
        out += chunk(b"Exta", u64(len(ident)) + ident + u64(len(data)) + data)
    out += chunk(b"SQLi", database)
    return out + chunk(b"Foot", b"")


def attribute(width, height, columns, rows, layout, fill):
    """The Attribute blob; `fill` is None or (r, g, b, a) (a mask uses a)."""
    p = [0] * 16
    p[0], p[2], p[6], p[8], p[14] = LAYOUTS[layout]
    parameter = tag("Parameter") + b"".join(u32(v) for v in [width, height, columns, rows] + p)
    if fill is None:
        init = tag("InitColor") + b"".join(u32(v) for v in [0, 0, 0, 0, 0])
    else:
        r, g, b, a = fill
        words = [b << 24, g << 24, r << 24] if layout == "color32" else [r << 24]
        init = tag("InitColor") + b"".join(u32(v) for v in [0, 1, a << 24, len(words), 0] + words)
    block = tag("BlockSize") + b"".join(u32(v) for v in [0, 1, 0, TILE])
    return (u32(16) + u32(len(parameter)) + u32(len(init)) + u32(len(block)) +
            parameter + init + block)


def tile_bytes(layout, pixel, x0, y0, width, height):
    """The inflated tile at (x0, y0); bytes past the area hold a marker."""
    if layout == "mono1":
        alpha = bytearray(32 * TILE)
        value = bytearray(32 * TILE)
        for y in range(TILE):
            for x in range(TILE):
                if x0 + x < width and y0 + y < height:
                    v, a = pixel(x0 + x, y0 + y)[2:4]
                else:
                    v, a = 255, 255
                bit = 0x80 >> (x & 7)
                if a:
                    alpha[32 * y + (x >> 3)] |= bit
                if v:
                    value[32 * y + (x >> 3)] |= bit
        return bytes(alpha + value)
    planes = {"color32": 5, "gray8": 2, "mask8": 1}[layout]
    out = bytearray(b"\x5a" * (TILE * TILE * planes))
    for y in range(min(TILE, height - y0)):
        for x in range(min(TILE, width - x0)):
            p = pixel(x0 + x, y0 + y)
            if layout == "mask8":
                out[TILE * y + x] = p
                continue
            out[TILE * y + x] = p[3]
            if layout == "gray8":
                out[TILE * TILE + TILE * y + x] = p[0]
            else:
                at = TILE * TILE + 1024 * y + 4 * x
                out[at:at + 4] = bytes((p[2], p[1], p[0], 0))
    return bytes(out)


def tile_record(index, raw):
    """One record; `raw` None is a tile without data."""
    body = tag("BlockDataBeginChunk") + u32(index) + u32(len(raw) if raw else 0) + u32(0) + u32(0)
    if raw is None:
        body += u32(0)
    else:
        z = zlib.compress(raw, 6)
        body += u32(1) + u32(len(z) + 4) + struct.pack("<I", len(z)) + z
    body += tag("BlockDataEndChunk")
    return u32(len(body) + 4) + body


def tagged_table(name, values):
    return tag(name) + u32(12) + u32(len(values)) + u32(4) + b"".join(u32(v) for v in values)


def tile_data(records):
    n = len(records)
    return b"".join(records) + tagged_table("BlockStatus", [1] * n) + tagged_table("BlockCheckSum", [0] * n)


LAYER_COLUMNS = [
    "MainId", "CanvasId", "LayerName", "LayerUuid", "LayerType", "LayerFolder", "TextLayerType", "FilterLayerInfo",
    "GradationFillInfo", "VectorNormalType", "TextLayerString", "LayerVisibility", "LayerOpacity", "LayerComposite",
    "LayerClip", "LayerNextIndex", "LayerFirstChildIndex", "LayerOffsetX", "LayerOffsetY", "LayerRenderOffscrOffsetX",
    "LayerRenderOffscrOffsetY", "LayerMaskOffsetX", "LayerMaskOffsetY", "LayerMaskOffscrOffsetX",
    "LayerMaskOffscrOffsetY", "LayerRenderMipmap", "LayerLayerMaskMipmap", "LayerRenderThumbnail",
    "LayerLayerMaskThumbnail", "DrawColorMainRed", "DrawColorMainGreen", "DrawColorMainBlue",
]


class Document:
    """Collects the rows and chunks of one document."""

    def __init__(self, width, height, root=1):
        self.width, self.height, self.root = width, height, root
        self.layers = []
        self.mipmaps = []
        self.mipmap_infos = []
        self.offscreens = []
        self.externals = []
        self.preview = None
        self.next_id = 1000
        self.view_sql = None  # a view in place of the Layer table

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def offscreen(self, width, height, layout, pixel, fill=None, columns=None, rows=None, keep_empty=False):
        """Stores an offscreen; tiles whose pixels all equal the fill carry no data.
        Returns the id of a two-level mipmap chain whose base is this offscreen."""
        columns = columns if columns is not None else -(-width // TILE)
        rows = rows if rows is not None else -(-height // TILE)
        fill_px = fill_pixel(layout, fill)
        records = []
        for i in range(columns * rows):
            x0, y0 = (i % columns) * TILE, (i // columns) * TILE
            inside = [(x, y) for y in range(y0, min(y0 + TILE, height)) for x in range(x0, min(x0 + TILE, width))]
            empty = all(pixel(x, y) == fill_px for x, y in inside)
            raw = None if empty and not keep_empty else tile_bytes(layout, pixel, x0, y0, width, height)
            records.append(tile_record(i, raw))
        ident = "extrnlid%032X" % self.new_id()
        self.externals.append((ident, tile_data(records)))
        off = self.new_id()
        self.offscreens.append((off, attribute(width, height, columns, rows, layout, fill), ident))
        info, second = self.new_id(), self.new_id()
        self.mipmap_infos.append((info, off, second))
        self.mipmap_infos.append((second, off + 999999, 0))  # a smaller level, never read
        mip = self.new_id()
        self.mipmaps.append((mip, info))
        return mip

    def layer(self, **fields):
        self.layers.append(fields)

    def database(self):
        db = sqlite3.connect(":memory:")
        db.execute("CREATE TABLE Canvas (MainId INTEGER, CanvasWidth REAL, CanvasHeight REAL, CanvasResolution REAL,"
                   " CanvasRootFolder INTEGER, CanvasCurrentLayer INTEGER)")
        db.execute("INSERT INTO Canvas VALUES (1, ?, ?, 350.0, ?, 0)", (self.width, self.height, self.root))
        if self.view_sql:
            db.execute(self.view_sql)
        else:
            db.execute("CREATE TABLE Layer (%s)" % ", ".join(LAYER_COLUMNS))
        for fields in self.layers:
            names = list(fields)
            db.execute("INSERT INTO Layer (%s) VALUES (%s)" % (", ".join(names), ", ".join("?" * len(names))),
                       [fields[n] for n in names])
        db.execute("CREATE TABLE Mipmap (MainId INTEGER, BaseMipmapInfo INTEGER)")
        db.executemany("INSERT INTO Mipmap VALUES (?, ?)", self.mipmaps)
        db.execute("CREATE TABLE MipmapInfo (MainId INTEGER, Offscreen INTEGER, NextIndex INTEGER)")
        db.executemany("INSERT INTO MipmapInfo VALUES (?, ?, ?)", self.mipmap_infos)
        db.execute("CREATE TABLE Offscreen (MainId INTEGER, Attribute BLOB, BlockData TEXT)")
        db.executemany("INSERT INTO Offscreen VALUES (?, ?, ?)", self.offscreens)
        db.execute("CREATE TABLE CanvasPreview (ImageWidth INTEGER, ImageHeight INTEGER, ImageData BLOB)")
        if self.preview is not None:
            db.execute("INSERT INTO CanvasPreview VALUES (?, ?, ?)", self.preview)
        db.commit()
        data = db.serialize()
        db.close()
        return data

    def bytes(self):
        return container(self.database(), self.externals)


def fill_pixel(layout, fill):
    if layout == "mask8":
        return fill[3] if fill else 0
    if fill is None:
        return (0, 0, 0, 0)
    r, g, b, a = fill
    return (r, g, b, a) if layout == "color32" else (r, r, r, a)


def png(width, height, color_type, depth, rows, palette=None, trns=None):
    """A PNG of packed `rows` (bytes each, without filter bytes)."""
    def png_chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if palette:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    return out + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
