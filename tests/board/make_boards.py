#!/usr/bin/env python3
"""Writes the PureRef 2.x boards the board tests read into the folder argv[1].
With "hostile ADDRESS" after the folder, writes only hostile_styles.pur: a
board whose colours, note styles and note pictures name that web address.

A board is a QDataStream prelude (big-endian: QStrings as UTF-16 with a byte
length, three 32-bit numbers, a length-counted blob) followed by the image of
an SQLite database whose seven tables hold the items, their kinds and the
pictures. Geometry is stored as QVariants: a 32-bit type id, a null flag, then
the value; user types carry their name as a length-counted, zero-ended
QByteArray before their own serialisation.
"""
import os
import sqlite3
import struct
import sys
import zlib

OUT = sys.argv[1]

SCHEMA = """
PRAGMA page_size=512;
CREATE TABLE images (id INTEGER PRIMARY KEY, source_type INTEGER, origin TEXT, source TEXT,
  format TEXT, checksum TEXT, data BLOB, width INTEGER, height INTEGER);
CREATE TABLE items (id INTEGER, parent INTEGER, name TEXT, transform BLOB, sort_order BLOB,
  z REAL, opacity REAL, locked INTEGER, comment INTEGER);
CREATE TABLE items_images (id INTEGER, image INTEGER, playback_speed REAL, playback_state INTEGER,
  image_transform BLOB, image_bounds BLOB, playback_frame INTEGER, flags INTEGER);
CREATE TABLE items_notes (id INTEGER, text_color TEXT, fixed_size BLOB, background_color TEXT,
  text TEXT, style INTEGER);
CREATE TABLE items_drawings (id INTEGER, strokes BLOB);
CREATE TABLE items_groups (id INTEGER, background_color TEXT, lock_mode INTEGER);
CREATE TABLE metadata (application_version TEXT, scene_rect BLOB, view_transform BLOB,
  horizontal_scroll INTEGER, vertical_scroll INTEGER, last_save_path TEXT, last_load_path TEXT,
  last_load_checksum TEXT, saved INTEGER);
"""


def path(name):
    return os.path.join(OUT, name)


# --- stored values -----------------------------------------------------------

def qstring(text):
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def rectf(x, y, w, h):
    return struct.pack(">IB4d", 20, 0, x, y, w, h)


def sizef(w, h):
    return struct.pack(">IB2d", 22, 0, w, h)


def transform(m11, m12, m21, m22, dx, dy):
    return struct.pack(">IB9d", 80, 0, m11, m12, 0.0, m21, m22, 0.0, dx, dy, 1.0)


def user_type(name, payload):
    raw = name.encode() + b"\0"
    return struct.pack(">IBI", 1024, 0, len(raw)) + raw + payload


def elements(points):
    return struct.pack(">I", len(points)) + b"".join(struct.pack(">Idd", k, x, y) for x, y, k in points)


def painter_path(points):
    # Qt writes the path's fill rule after its elements; the reader stops before.
    return user_type("QPainterPath", elements(points) + struct.pack(">Ii", 0, 0))


def rect_path(x0, y0, x1, y1):
    return painter_path([(x0, y0, 0), (x1, y0, 1), (x1, y1, 1), (x0, y1, 1), (x0, y0, 1)])


def stroke(argb16, width, points):
    a, r, g, b = argb16
    colour = struct.pack(">Bb5H", 0, 1, a, r, g, b, 0)
    return (colour + struct.pack(">d", width) + elements(points) +
            struct.pack(">IIddI", 0, 1, 0.0, 0.0, 0))


def strokes(items):
    return user_type("QList<GraphicsDrawItem::Stroke>", struct.pack(">I", len(items)) + b"".join(items))


def sort_order(n):
    # The probe reads the name at offset 9 and the number at offset 33.
    return user_type("BigRational", bytes(12) + struct.pack(">I", n))


def png(width, height, rgb):
    """A small, valid PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


# --- the container -----------------------------------------------------------

def prelude(fmt="PureRef 2.0", app="2.0.3", text="board", blob=b"\x01\x02\x03"):
    return (qstring(fmt) + struct.pack(">III", 2, 0, 7) + qstring(app) + qstring(text) +
            struct.pack(">I", len(blob)) + blob)


def database(fill, schema=SCHEMA):
    db_path = path("build.sqlite")
    if os.path.exists(db_path):
        os.remove(db_path)
    con = sqlite3.connect(db_path)
    con.executescript(schema)
    fill(con)
    con.commit()
    con.close()
    with open(db_path, "rb") as f:
        data = f.read()
    os.remove(db_path)
    return data


def write_board(name, fill, head=None, schema=SCHEMA):
    with open(path(name), "wb") as f:
        f.write((prelude() if head is None else head) + database(fill, schema))


def item(con, id, parent=None, t=None, z=0.0, kind_rows=(), name=None, order=None, locked=0, comment=None):
    con.execute("INSERT INTO items VALUES (?,?,?,?,?,?,?,?,?)",
                (id, parent, name, t, order, z, 1.0, locked, comment))


def image_row(con, id, data=b"", fmt="PNG", w=0, h=0, source=None, source_type=1):
    con.execute("INSERT INTO images VALUES (?,?,?,?,?,?,?,?,?)",
                (id, source_type, None, source, fmt, "sum", data, w, h))


def image_item(con, id, image, t=None, bounds=None):
    con.execute("INSERT INTO items_images VALUES (?,?,?,?,?,?,?,?)", (id, image, 1.0, 0, t, bounds, 0, 0))


# --- the boards ----------------------------------------------------------------

RED = png(4, 2, (255, 0, 0))
BLUE = png(2, 2, (0, 0, 255))
LINKED = path("linked photo.PNG")


def fill_full(con):
    # Pictures: embedded PNG and JPEG, a linked file, a linked .psd.
    image_row(con, 1, RED, "PNG", 4, 2)
    image_row(con, 2, b"\xff\xd8\xff\xd9", "jpg", 100, 50)
    image_row(con, 3, b"", "PNG", 2, 2, source=LINKED, source_type=2)
    image_row(con, 4, b"", "PNG", 8, 8, source="/nowhere/layers.psd", source_type=2)
    # A rotated group (45°) holding a cropped picture and a note.
    s = 0.7071067811865476
    item(con, 10, None, transform(s, s, -s, s, 100.5, -20.25), 1.0, order=sort_order(3))
    con.execute("INSERT INTO items_groups VALUES (10, '#ff336699', 1)")
    # The whole picture: bounds equal the image and the translation is small.
    item(con, 11, 10, transform(1, 0, 0, 1, 0, 0), 0.5)
    image_item(con, 11, 1, transform(1, 0, 0, 1, 0.2, -0.3), rect_path(0, 0, 4, 2))
    # Cropped: the bounds show 60 × 40 of a 100 × 50 picture from (10, 5).
    item(con, 12, 10, transform(2, 0, 0, 2, 30, 40), 2.0)
    image_item(con, 12, 2, transform(1, 0, 0, 1, 0, 0), rect_path(-10, -5, 50, 35))
    item(con, 13, 10, None, 3.0)
    con.execute("INSERT INTO items_notes VALUES (13, '#ff000000', ?, '#ffffff80', ?, 0)",
                (sizef(120.0, 80.5), "<p>Hello, 보드</p>"))
    # Top level: a linked picture, a linked .psd, a note with NULL text and an
    # empty colour, a drawing, a bare item and an image item without a row.
    item(con, 20, None, transform(1, 0, 0, 1, -5, 7), 4.0)
    image_item(con, 20, 3)
    item(con, 21, None, None, 5.0)
    image_item(con, 21, 4)
    item(con, 22, None, None, 6.0)
    con.execute("INSERT INTO items_notes VALUES (22, '', NULL, NULL, NULL, 1)")
    item(con, 23, None, None, 7.0)
    con.execute("INSERT INTO items_drawings VALUES (23, ?)", (strokes([
        stroke((0xFFFF, 0xFF00, 0, 0), 2.0, [(0, 0, 0), (1, 1, 2), (2, 2, 3), (3, 0, 3)]),
        stroke((0x8000, 0x00FF, 0x8000, 0x0100), 4.0, []),
        stroke((0xFFFF, 0, 0, 0xFFFF), 1.5, [(0, 0, 0), (10, 0, 1), (5, 5, 2), (6, 6, 1)]),
    ]),))
    item(con, 24, None, None, 8.0)
    item(con, 25, None, None, 9.0)
    image_item(con, 25, 99, transform(1, 0, 0, 1, 3, 4), rect_path(0, 0, 10, 20))
    con.execute("INSERT INTO metadata VALUES ('2.0.3', ?, ?, 5, -6, '/s', NULL, NULL, 1)",
                (rectf(-100.0, -50.0, 400.0, 300.5), transform(1, 0, 0, 1, 0, 0)))


def fill_hostile_links(con):
    for id, source in enumerate(["fifo.png", "huge.png", "missing.png"], start=1):
        image_row(con, id, b"", "PNG", 1, 1, source=path(source), source_type=2)
        item(con, id, None, None, float(id))
        image_item(con, id, id)
    con.execute("INSERT INTO metadata VALUES ('2.0.3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")


def fill_two_images(con):
    image_row(con, 1, BLUE, "PNG", 2, 2)
    image_row(con, 2, b"<svg xmlns='http://www.w3.org/2000/svg'/>", "svg", 1, 1)
    item(con, 7, None, None, 0.0)
    image_item(con, 7, 1)
    item(con, 8, None, None, 1.0)
    image_item(con, 8, 2)


def fill_hostile_values(con):
    """Counts that claim far more than the bytes hold."""
    image_row(con, 1, RED, "PNG", 4, 2)
    item(con, 1, None, None, 0.0)
    image_item(con, 1, 1, transform(1, 0, 0, 1, 0, 0),
               user_type("QPainterPath", struct.pack(">I", 0xFFFFFFFF) + struct.pack(">Idd", 0, 1.0, 2.0)))
    item(con, 2, None, None, 1.0)
    con.execute("INSERT INTO items_drawings VALUES (2, ?)",
                (user_type("QList<GraphicsDrawItem::Stroke>", struct.pack(">I", 1000000000) + bytes(60)),))
    item(con, 3, None, None, 2.0)
    many_points = struct.pack(">Bb5Hd", 0, 1, 0xFFFF, 0, 0, 0, 0, 1.0) + struct.pack(">I", 0xFFFFFFF0)
    con.execute("INSERT INTO items_drawings VALUES (3, ?)",
                (user_type("QList<GraphicsDrawItem::Stroke>", struct.pack(">I", 1) + many_points),))


def fill_page(con):
    """What the board view draws: a group turned 90° holding a picture and a
    note whose markup carries a handler, and a stroke at the top level."""
    image_row(con, 1, png(40, 20, (0, 160, 0)), "PNG", 40, 20)
    item(con, 1, None, transform(0, 1, -1, 0, 100, 0), 1.0)
    con.execute("INSERT INTO items_groups VALUES (1, '#ff204060', 1)")
    item(con, 2, 1, transform(1, 0, 0, 1, 20, 0), 0.0)
    image_item(con, 2, 1, transform(1, 0, 0, 1, 0, 0), rect_path(0, 0, 40, 20))
    item(con, 3, 1, transform(1, 0, 0, 1, 0, 60), 1.0)
    con.execute("INSERT INTO items_notes VALUES (3, '#ff000000', ?, '#ffffff80', ?, 0)",
                (sizef(120.0, 40.0), '<p>Note <img src="x" onerror="document.title=\'ran\'"></p>'))
    item(con, 4, None, None, 2.0)
    con.execute("INSERT INTO items_drawings VALUES (4, ?)", (strokes([
        stroke((0xFFFF, 0xFFFF, 0, 0), 3.0, [(0, 0, 0), (30, 0, 1), (30, 30, 1)]),
    ]),))
    con.execute("INSERT INTO metadata VALUES ('2.0.3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1)")


def fill_convert_names(con):
    """Pictures the conversion exports by name, in z order: two named cat from
    different folders, one whose name needs cleaning, two without a name, a
    linked picture on disk and one linked picture that is missing."""
    pictures = [
        (1, png(3, 2, (255, 0, 0)), "/a/cat.png", 2.0),
        (2, png(2, 2, (0, 255, 0)), "/b/cat.jpg", 1.0),
        (3, png(2, 1, (0, 0, 255)), "/z/..my:pic..png", 3.0),
        (4, png(1, 1, (9, 9, 9)), None, 0.0),
        (5, png(1, 2, (7, 7, 7)), "", 4.0),
        (6, b"", LINKED, 5.0),
        (7, b"", "/nowhere/gone.png", 6.0),
    ]
    for id, data, source, z in pictures:
        image_row(con, id, data, "PNG", 1, 1, source=source, source_type=2 if data == b"" else 1)
        item(con, 10 + id, None, None, z)
        image_item(con, 10 + id, id)
    item(con, 30, None, None, 0.5)
    con.execute("INSERT INTO items_notes VALUES (30, '', NULL, NULL, 'note', 0)")


def fill_empty(con):
    pass


SHARED_LINK = path("shared linked.png")


def fill_shared_picture(con):
    """One 636 KiB picture shown by 20,000 items."""
    big = png(2, 2, (1, 2, 3)) + os.urandom(636 * 1024)
    image_row(con, 1, big, "PNG", 2, 2)
    rows = [(id, None, None, None, None, float(id), 1.0, 0, None) for id in range(1, 20001)]
    con.executemany("INSERT INTO items VALUES (?,?,?,?,?,?,?,?,?)", rows)
    con.executemany("INSERT INTO items_images VALUES (?,?,?,?,?,?,?,?)",
                    [(id, 1, 1.0, 0, None, None, 0, 0) for id in range(1, 20001)])


def fill_shared_link(con):
    """One 200 MiB linked file shown by 40 items."""
    image_row(con, 1, b"", "PNG", 2, 2, source=SHARED_LINK, source_type=2)
    for id in range(1, 41):
        item(con, id, None, None, float(id))
        image_item(con, id, 1)


# Every table a view: the items over a recursive query that never ends.
VIEWS_SCHEMA = SCHEMA.replace("CREATE TABLE items (", "CREATE TABLE items_base (").replace(
    "CREATE TABLE images (", "CREATE TABLE images_base (") + """
CREATE VIEW items AS WITH RECURSIVE n(id) AS (SELECT 1 UNION SELECT id + 1 FROM n)
  SELECT id, NULL AS parent, printf('%.*c', 1000, 'x') AS name, NULL AS transform, NULL AS sort_order,
  0.0 AS z, 1.0 AS opacity, 0 AS locked, NULL AS comment FROM n;
CREATE VIEW images AS SELECT * FROM images_base;
"""


def fill_long_name(con):
    """Two embedded pictures; one named by a 300-byte file name."""
    pictures = [(1, png(2, 2, (0, 0, 9)), "/a/short.png"), (2, png(2, 2, (9, 0, 0)), "/a/" + "n" * 300 + ".png")]
    for id, data, source in pictures:
        image_row(con, id, data, "PNG", 2, 2, source=source)
        item(con, 10 + id, None, None, float(id))
        image_item(con, 10 + id, id)


def fill_hostile_styles(con, address):
    """Every value a board gives to the page's styles, each naming `address`."""
    note = ('<html><body style="background-image:url({a}/note-body);font-size:12pt">'
            '<style>:root{{--bm-sentinel:gone}}</style>'
            '<p style="background:url({a}/note-style)">hostile note</p>'
            '<img src="{a}/note-picture" onerror="top.__bmPwned=1">'
            '<table background="{a}/note-table"><tr><td>c</td></tr></table></body></html>').format(a=address)
    item(con, 1, None, transform(1, 0, 0, 1, 0, 0), 1.0)
    con.execute("INSERT INTO items_notes VALUES (1, ?, ?, ?, ?, 0)",
                ("#ff000000 url({}/note-text-colour)".format(address), sizef(200.0, 120.0),
                 "#ffffffff url({}/note-background)".format(address), note))
    item(con, 2, None, transform(1, 0, 0, 1, 300, 0), 2.0)
    con.execute("INSERT INTO items_groups VALUES (2, ?, 0)", ("#ff336699 url({}/group-background)".format(address),))
    item(con, 3, 2, transform(1, 0, 0, 1, 0, 0), 3.0)
    con.execute("INSERT INTO items_notes VALUES (3, '#ff000000', NULL, '#ffeeeeee', 'in the group', 0)")
    con.execute("INSERT INTO metadata VALUES ('2.0.3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")


def write_values():
    """Single stored values, the seeds of the decoders' fuzz target."""
    os.makedirs(path("values"), exist_ok=True)
    values = {
        "rect": rectf(1.0, 2.0, 3.0, 4.0),
        "size": sizef(5.0, 6.0),
        "transform": transform(0.5, 0.5, -0.5, 0.5, 10.0, 20.0),
        "path": rect_path(0, 0, 4, 2),
        "strokes": strokes([stroke((0xFFFF, 0xFF00, 0, 0), 2.0, [(0, 0, 0), (1, 1, 2), (2, 2, 3), (3, 0, 3)])]),
        "order": sort_order(9),
        "prelude": prelude(),
    }
    for name, data in values.items():
        with open(os.path.join(OUT, "values", name + ".qds"), "wb") as f:
            f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    if len(sys.argv) > 3 and sys.argv[2] == "hostile":
        write_board("hostile_styles.pur", lambda con: fill_hostile_styles(con, sys.argv[3]))
        return
    write_values()
    with open(LINKED, "wb") as f:
        f.write(BLUE)
    write_board("full.pur", fill_full)
    # Linked pictures that must not be read: a FIFO, a 2 GiB sparse file, a missing file.
    if not os.path.exists(path("fifo.png")):
        os.mkfifo(path("fifo.png"))
    with open(path("huge.png"), "wb") as f:
        f.truncate(2 << 30)
    write_board("hostile_links.pur", fill_hostile_links)
    write_board("two_images.pur", fill_two_images)
    write_board("empty.pur", fill_empty)
    write_board("convert_names.pur", fill_convert_names)
    write_board("page.pur", fill_page)
    write_board("shared_picture.pur", fill_shared_picture)
    with open(SHARED_LINK, "wb") as f:
        f.truncate(200 << 20)
    write_board("shared_link.pur", fill_shared_link)
    write_board("views.pur", fill_empty, schema=VIEWS_SCHEMA)
    write_board("long_name.pur", fill_long_name)
    # A prelude whose QString claims nearly 4 GiB, over counts that lie.
    write_board("hostile_values.pur", fill_hostile_values,
                head=struct.pack(">I", 0xFFFFFFF0) + b"\0" * 8)
    # A prelude cut short after its first string.
    write_board("short_prelude.pur", fill_empty, head=qstring("PureRef 2.0") + b"\0\0")
    write_board("no_groups.pur", fill_empty, schema=SCHEMA.replace(
        "CREATE TABLE items_groups (id INTEGER, background_color TEXT, lock_mode INTEGER);", ""))
    with open(path("v1.pur"), "wb") as f:
        f.write(prelude() + b"\0" * 200)


main()
