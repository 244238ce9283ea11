"""Writing SketchUp files of the container format, from the format's description.

A file is two length-prefixed UTF-16 strings, a block starting "VFF", then a
ZIP archive with model.dat (a tree of tag-length-value records), a folder per
material under materials/ and preview pictures under meta/.
"""
import io
import struct
import zipfile
import zlib

LEAF_TAGS = {2501, 3501, 5501, 5502, 6501, 6502, 6504, 14006, 14509, 15501}


def record(tag, payload):
    return struct.pack('<HI', tag, len(payload)) + payload


def parses_as_records(payload, depth=1):
    """Whether a reader would take `payload` for a run of records."""
    if depth > 64:
        return False
    at = 0
    while at < len(payload):
        if len(payload) - at < 6:
            return False
        length = struct.unpack_from('<I', payload, at + 2)[0]
        if length > len(payload) - at - 6:
            return False
        at += 6 + length
    return True


class Node:
    """A record: a tag and either bytes (a leaf) or child nodes."""

    def __init__(self, tag, value=None):
        self.tag = tag
        self.value = [] if value is None else value

    def add(self, tag, value=None):
        child = Node(tag, value)
        self.value.append(child)
        return child

    def encode(self):
        if isinstance(self.value, (bytes, bytearray)):
            payload = bytes(self.value)
            if self.tag not in LEAF_TAGS and len(payload) > 5 and parses_as_records(payload):
                raise ValueError(f'leaf {self.tag} would read as records: {payload.hex()}')
            return record(self.tag, payload)
        return record(self.tag, b''.join(child.encode() for child in self.value))


def u64(value):
    return struct.pack('<Q', value)


def f64s(*values):
    return struct.pack(f'<{len(values)}d', *values)


class Ids:
    """Entity ids; ids whose 8 bytes would read as a record are never given."""

    def __init__(self, start=1):
        self.next = start

    def take(self):
        while True:
            value = self.next
            self.next += 1
            if not parses_as_records(u64(value)):
                return value


def mfc_string(text):
    units = text.encode('utf-16-le')
    count = len(units) // 2
    head = b'\xff\xfe\xff' + (bytes([count]) if count < 0xFF else b'\xff' + struct.pack('<H', count))
    return head + units


def png(width, height, rgb):
    """A small truecolour PNG of one colour."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b''.join(b'\x00' + bytes(rgb) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def container(model_dat, entries=(), version='{23.1.340}', compress=True):
    """The whole file: header strings, the VFF block and the ZIP."""
    archive = io.BytesIO()
    method = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
    with zipfile.ZipFile(archive, 'w', method) as z:
        if model_dat is not None:
            z.writestr('model.dat', model_dat)
        for name, data in entries:
            z.writestr(name, data)
    return mfc_string('SketchUp Model') + mfc_string(version) + b'VFF\x00\x01\x02\x03' + archive.getvalue()
