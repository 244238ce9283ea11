#!/usr/bin/env python3
"""Writes the ZIP archives the zipfs tests read into the folder given as argv[1].

Odd shapes that zipfile will not write (raw CP437 and EUC-KR names, NUL
bytes, damaged headers) are made by patching the bytes it wrote; encrypted
entries come from Debian's `zip` (traditional) and `7z` (AES).
"""
import io
import os
import struct
import subprocess
import sys
import zipfile
import zlib

OUT = sys.argv[1]


def path(name):
    return os.path.join(OUT, name)


def info(name, date=(2024, 3, 15, 12, 34, 56), method=zipfile.ZIP_DEFLATED, attr=None):
    zi = zipfile.ZipInfo(name, date_time=date)
    zi.compress_type = method
    if attr is not None:
        zi.create_system = 3
        zi.external_attr = attr << 16
    return zi


def write(name, entries):
    with zipfile.ZipFile(path(name), "w") as zf:
        for zi, data in entries:
            zf.writestr(zi, data)


def in_memory(name, fill):
    """Builds the archive in memory: many small writes are slow on some disks."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        fill(zf)
    with open(path(name), "wb") as f:
        f.write(buffer.getvalue())


def patch(name, old, new, count=None):
    with open(path(name), "rb") as f:
        data = f.read()
    assert len(old) == len(new) and old in data, (name, old)
    data = data.replace(old, new) if count is None else data.replace(old, new, count)
    with open(path(name), "wb") as f:
        f.write(data)


def basic():
    write("basic.zip", [
        (info("docs/"), b""),
        (info("docs/readme.txt"), b"read me\n"),
        (info("docs\\win.txt"), b"windows separators\n"),
        (info("docs/sub/deep.txt"), b"deep\n"),
        (info("docs2/c.txt"), b"c\n"),
        (info("/abs/x.txt"), b"absolute\n"),
        (info("/"), b""),
        (info("a/b/c.txt", date=(1980, 1, 1, 0, 0, 0)), b"abc\n"),
        (info("top.txt", method=zipfile.ZIP_STORED), b"top level\n"),
    ])


def edits():
    write("tree.zip", [
        (info("docs/"), b""),
        (info("docs/a.txt"), b"a\n"),
        (info("docs/sub/"), b""),
        (info("docs/sub/b.txt"), b"b\n"),
        (info("docs2/c.txt"), b"c\n"),
    ])
    write("case.zip", [(info("Read.me"), b"1\n"), (info("READ.ME"), b"2\n"), (info("other.txt"), b"3\n")])
    write("names_for_edits.zip", [
        (info("docs\\Readme.TXT"), b"r\n"),
        (info("Docs/readme2.txt"), b"r2\n"),
        (info("/lead/x.txt"), b"x\n"),
        (info("a.txt"), b"a\n"),
        (info("B.TXT"), b"b\n"),
    ])


def duplicates():
    import warnings
    warnings.simplefilter("ignore")
    write("dup.zip", [
        (info("same.txt"), b"first\n"),
        (info("Same.TXT"), b"other case\n"),
        (info("same.txt"), b"second\n"),
    ])


def dates():
    write("dates.zip", [
        (info("zero.txt", date=(1980, 0, 0, 0, 0, 0)), b""),
        (info("feb29-1981.txt", date=(1981, 2, 29, 0, 0, 0)), b""),
        (info("feb29-1984.txt", date=(1984, 2, 29, 0, 0, 0)), b""),
        (info("sixty.txt", date=(2000, 1, 1, 0, 0, 60)), b""),
        (info("sixtytwo.txt", date=(2000, 1, 1, 0, 0, 62)), b""),
        (info("hour24.txt", date=(2000, 1, 1, 24, 0, 0)), b""),
    ])


def encodings():
    # CP437 0x82 is e-acute; C7D1 B1DB is "han-geul" in EUC-KR.
    euc = "한글".encode("euc_kr")
    raw_flagged = euc + b"-flagged.txt"
    unicode_path = b"\x01" + struct.pack("<I", zlib.crc32(raw_flagged)) + "한글-flagged.txt".encode()
    flagged = info("XXXX-flagged.txt")
    flagged.extra = struct.pack("<HH", 0x7075, len(unicode_path)) + unicode_path
    write("names.zip", [
        (info("cafX.txt"), b"cp437\n"),
        (info("YYYY.txt"), b"euc-kr unflagged\n"),
        (flagged, b"euc-kr with unicode path\n"),
        (info("utf8-\u00e9.txt"), b"utf-8 flagged\n"),
    ])
    patch("names.zip", b"cafX.txt", b"caf\x82.txt")
    patch("names.zip", b"YYYY.txt", euc + b".txt")
    patch("names.zip", b"XXXX-flagged.txt", raw_flagged)


def crafted():
    write("crafted.zip", [
        (info("../x.txt"), b"up\n"),
        (info("/abs.txt"), b"abs\n"),
        (info("a/../../y.txt"), b"up twice\n"),
        (info("C:\\z.txt"), b"drive\n"),
        (info("nulQname.txt"), b"nul\n"),
        (info("link", attr=0o120777), b"/tmp"),
        (info("link/evil.txt"), b"through the link\n"),
        (info("safe.txt"), b"safe\n"),
    ])
    patch("crafted.zip", b"nulQname.txt", b"nul\x00name.txt")


def colons():
    # ':' is an ordinary character here; only a drive letter makes a name absolute.
    write("colon.zip", [
        (info("notes 10:30.txt"), b"half past ten\n"),
        (info("times/a:b.txt"), b"a colon\n"),
        (info("D:/drive.txt"), b"a drive\n"),
        (info("plain.txt"), b"plain\n"),
    ])


def declared_size(name, member, declared):
    """Rewrites the uncompressed size of `member` in its local and central headers."""
    with open(path(name), "rb") as f:
        data = bytearray(f.read())
    encoded = member.encode()
    local = data.find(b"PK\x03\x04")
    while local >= 0:
        name_length = struct.unpack_from("<H", data, local + 26)[0]
        if bytes(data[local + 30:local + 30 + name_length]) == encoded:
            struct.pack_into("<I", data, local + 22, declared)
        local = data.find(b"PK\x03\x04", local + 4)
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        name_length = struct.unpack_from("<H", data, central + 28)[0]
        if bytes(data[central + 46:central + 46 + name_length]) == encoded:
            struct.pack_into("<I", data, central + 24, declared)
        central = data.find(b"PK\x01\x02", central + 4)
    with open(path(name), "wb") as f:
        f.write(data)


def bombs():
    # Entries whose data runs far past the size their headers declare.
    def fill(zf):
        zf.writestr(info("fine.txt"), b"fine\n")
        zf.writestr(info("bomb.bin"), bytes(64 << 20))
        zf.writestr(info("long.bin", method=zipfile.ZIP_STORED), b"x" * 100)
    in_memory("bomb.zip", fill)
    declared_size("bomb.zip", "bomb.bin", 1000)
    declared_size("bomb.zip", "long.bin", 10)


def damaged():
    write("damaged_local.zip", [(info("one.txt"), b"one\n"), (info("two.txt"), b"two\n")])
    with open(path("damaged_local.zip"), "rb") as f:
        data = bytearray(f.read())
    second = data.find(b"PK\x03\x04", 4)
    data[second:second + 4] = b"XX\x03\x04"
    with open(path("damaged_local.zip"), "wb") as f:
        f.write(data)

    write("flipped.zip", [(info("data.bin", method=zipfile.ZIP_STORED), b"A" * 1000)])
    with open(path("flipped.zip"), "rb") as f:
        data = bytearray(f.read())
    data[30 + len("data.bin") + 500] ^= 0xFF
    with open(path("flipped.zip"), "wb") as f:
        f.write(data)

    write("whole.zip", [(info("a.txt"), b"a" * 5000), (info("b.txt"), b"b" * 5000)])
    with open(path("whole.zip"), "rb") as f:
        data = f.read()
    with open(path("truncated.zip"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(path("notzip.zip"), "wb") as f:
        f.write(b"this is no archive\n" * 10)


def empty():
    with zipfile.ZipFile(path("empty.zip"), "w"):
        pass


def zip64():
    # zipfile switches to ZIP64 fields (end records, sizes and offsets in
    # extra blocks) at its module limits: lowered, a small archive has them all.
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 64, 1
    try:
        write("zip64.zip", [
            (info("first.txt"), b"first entry, long enough for zip64 sizes\n" * 4),
            (info("second.txt", method=zipfile.ZIP_STORED), b"second entry past the zip64 offset\n" * 3),
        ])
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


def big():
    def fill(zf):
        zf.writestr(info("small.txt"), b"small\n")
        zf.writestr(info("big.bin", method=zipfile.ZIP_STORED), os.urandom(1 << 20) * 8)
    in_memory("big.zip", fill)


def encrypted():
    work = path("enc-src")
    os.makedirs(work, exist_ok=True)
    for name, text in (("secret.txt", "top secret\n" * 50), ("open.txt", "not secret\n")):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    quiet = dict(cwd=work, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["zip", "-q", "-P", "right", path("trad.zip"), "secret.txt"], **quiet)
    subprocess.run(["zip", "-q", path("trad.zip"), "open.txt"], **quiet)
    for bits in ("128", "256"):
        target = path("aes%s.zip" % bits)
        subprocess.run(["7z", "a", "-tzip", "-bd", "-pright", "-mem=AES" + bits, target, "secret.txt"], **quiet)
        subprocess.run(["7z", "a", "-tzip", "-bd", target, "open.txt"], **quiet)


for make in (basic, edits, duplicates, dates, encodings, crafted, colons, bombs, damaged, empty, zip64, big, encrypted):
    make()
