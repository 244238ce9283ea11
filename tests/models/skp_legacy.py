"""Writing SketchUp files of the older format, from the format's description.

Such a file is one archive of class-tagged objects: before every object a
16-bit tag introduces a new class (FF FF, schema, name), names a class
already seen (its slot | 0x8000), refers back to an object (its slot) or is
null (0). Class records and objects share one numbering in file order.
After a header and the objects the model reader never walks, the model
proper starts: the materials, the layers, the component definitions and the
root entities, every object written inline where it first appears and
referred back to afterwards.

The writer takes the same `Model` as the current-format writer
(skp_model.py), so both files describe one model. Bytes that readers skip
are filler made of printable characters, which can form neither a string
marker (FF FE FF) nor an object tag that announces a class.
"""
import struct

from skp_tlv import mfc_string

FILLER = b'brindle-moss '


def filler(n, salt=0):
    return bytes(FILLER[(i + salt) % len(FILLER)] for i in range(n))


def u16(v):
    return struct.pack('<H', v)


def u32(v):
    return struct.pack('<I', v)


def f64s(*values):
    return struct.pack(f'<{len(values)}d', *values)


class MaterialSpec:
    """What the older format keeps in a material: colour, transparency and,
    for textures, the image bytes and the size of one tile."""

    def __init__(self, rgb, trans=None, texture=None, scale=(1.0, 1.0), texture_file=''):
        self.rgb, self.trans, self.texture, self.scale, self.texture_file = rgb, trans, texture, scale, texture_file


class Options:
    """What varies between files of one model beyond the format major."""

    def __init__(self, annotations=False, zero_between_layers=False, trailing_definition=False,
                 instance_schema=7, group_schema=2, style=None):
        self.annotations = annotations
        self.zero_between_layers = zero_between_layers
        self.trailing_definition = trailing_definition
        self.instance_schema = instance_schema
        self.group_schema = group_schema
        self.style = style  # dict of the display settings, or None


class Stream:
    """The bytes of an archive and its numbering."""

    def __init__(self, major, first_slot):
        self.major = major
        self.out = bytearray()
        self.next = first_slot
        self.classes = {}
        self.frozen = False  # objects were skipped by the reader: no new class may follow

    def put(self, data):
        self.out += data

    def ref(self, slot):
        self.put(u16(slot) if slot < 0x7FFF else u16(0x7FFF) + u32(slot))

    def null(self):
        self.put(u16(0))

    def new(self, name, schema=0):
        """The tag of a new object of class `name`; returns the object's slot."""
        if name in self.classes:
            slot = self.classes[name]
            self.put(u16(slot | 0x8000) if slot < 0x7FFF else u16(0x7FFF) + u32(slot | 0x80000000))
        else:
            assert not self.frozen, f'class {name} would be numbered apart from what the reader counts'
            encoded = name.encode()
            self.put(u16(0xFFFF) + u16(schema) + u16(len(encoded)) + encoded)
            self.classes[name] = self.next
            self.next += 1
        slot = self.next
        self.next += 1
        return slot

    def header(self, attributes=None, flags=0):
        """The entity header: the attribute container (written by the callable), then in
        files of major 17 and above a flag byte and one byte per set flag."""
        if attributes is None:
            self.null()
        else:
            attributes()
        if self.major >= 17:
            self.put(bytes([flags]) + filler(bin(flags).count('1'), 3))

    def drawbase(self, material=0, layer=0, flags=(0, 0, 0)):
        self.put(u16(material) + bytes([flags[0]]) + b'\x00\x00' + bytes([flags[1], flags[2]]) + b'\x00')
        self.put(u16(layer))

    def string(self, text):
        self.put(mfc_string(text))


class LegacyWriter:
    def __init__(self, model, materials, major, options):
        self.m = model
        self.specs = materials
        self.major = major
        self.opt = options
        self.slot = {}  # model id -> slot
        self.first_layer = None
        self.dib_written = False

    # The parts before the model proper.
    def head(self, s):
        version = f'{{{self.major}.0.{11751 + self.major}}}'
        s.put(mfc_string('SketchUp Model') + mfc_string(version) + filler(6))
        s.put(u16(0xFFFF) + u16(1) + u16(11) + b'CVersionMap' + filler(24, 1))
        if self.opt.style:
            self.camera_with_style(s, self.opt.style)
        s.put(filler(17, 2))

    def camera_with_style(self, s, st):
        """A camera record in the unwalked part, followed where readers look by the display settings."""
        s.put(u16(0xFFFF) + u16(3) + u16(7) + b'CCamera' + filler(137, 4) + u16(1))
        s.string('Camera')
        s.put(filler(46, 5))  # the camera's own 33 bytes, then up to the colours
        s.put(bytes(st['background']) + bytes(st['edge']) + bytes([1, 2, 3, 0xFF]) + bytes([4, 5, 6, 0xFF]))
        s.put(bytes(st['face']) + bytes([0xA4, 0xB2, 0xBB, 0xFF]) + f64s(0.25, 0.5) + filler(36, 6))
        s.put(bytes(st['sky']) + filler(4, 7) + bytes(st['ground']))
        s.put(bytes([st['draw_sky'], st['draw_ground']]) + b'\x00' + u32(st['transparency']) + filler(12, 8))

    # Materials, layers and textures.
    def dib(self, s, data):
        s.new('CDib')
        s.put(filler(4, 9) + u32(len(data)) + data)

    def texture_block(self, s, spec, rgb, trans, wide):
        s.put(filler(1 if self.major <= 16 else 2, 10))
        self.dib(s, spec.texture)
        if wide:
            s.put(u32(7))
        s.put(f64s(*spec.scale))
        s.string(spec.texture_file)
        s.put(bytes(rgb) + b'\xff' + filler(5, 11))
        s.string('')
        self.colour_tail(s, trans)

    def colour_tail(self, s, trans):
        s.put(filler(8, 12) + f64s(trans or 0.0) + bytes([trans is not None]))

    def material(self, s, mid, name, index):
        self.slot[mid] = s.new('CMaterial', 2)
        spec = self.specs[name]
        s.header()
        s.string(name)
        if spec.texture is not None:
            s.put(u16(0x0100 if index % 2 else 1))
            self.texture_block(s, spec, spec.rgb, spec.trans, wide=index % 2 == 1)
        else:
            s.put(u16(0) + bytes(spec.rgb) + b'\xff')
            s.string('')
            self.colour_tail(s, spec.trans)

    def layer(self, s, lid, name, index):
        self.slot[lid] = s.new('CLayer', 1)
        s.header()
        s.string(name)
        s.put(filler(index % 9, 13))
        s.string('')
        if self.opt.annotations and index == 1:
            s.put(u16(0x0001))
            self.texture_block(s, MaterialSpec((9, 9, 9), texture=b'\x89PNG layer'), (9, 9, 9), None, wide=False)
            s.put(filler(4, 14))
        else:
            s.put(u16(0x0100) + filler(4, 15))
            s.string('')
            s.put(filler(21, 16))

    # Geometry.
    def vertex(self, s, entities, vid):
        if vid in self.slot:
            return s.ref(self.slot[vid])
        self.slot[vid] = s.new('CVertex')
        s.header()
        s.put(f64s(*self.points[vid]))

    def edge(self, s, entities, e, curve=None):
        if e['id'] in self.slot:
            return s.ref(self.slot[e['id']])
        self.slot[e['id']] = s.new('CEdge')
        s.header(flags=5 if self.opt.annotations else 0)
        flags = e['flags'] or 0
        s.drawbase(layer=self.slot.get(e['layer'], 0), flags=(flags & 1, flags & 8, flags & 16))
        self.vertex(s, entities, e['a'])
        self.vertex(s, entities, e['b'])
        if curve is None:
            s.null()
        else:
            curve(s)

    def curve(self, s, kind):
        if kind in self.curves:
            return s.ref(self.curves[kind])
        self.curves[kind] = s.new(kind)
        s.header()
        if kind == 'CCurve':
            s.put(filler(5, 17))
        else:
            s.put(filler(5, 18) + f64s(*range(14)))

    def loop(self, s, entities, uses):
        loop = s.new('CLoop')
        s.header()
        s.put(filler(2, 19))
        # The uses run from the loop's last edge back to its first.
        for edge_id, forward in reversed(uses):
            s.new('CEdgeUse')
            s.header()
            e = self.edges[edge_id]
            kind = ('CCurve', 'CArcCurve')[len(self.curves) % 2] if self.opt.annotations and len(self.curves) < 2 else None
            self.edge(s, entities, e, None if kind is None else (lambda s, k=kind: self.curve(s, k)))
            s.put(bytes([0 if forward else 1]))
            s.ref(loop)
        s.null()

    def attributes(self, s, f):
        """An attribute container with a named dictionary and the face's texture coordinates."""
        s.new('CAttributeContainer')
        s.header()
        s.new('CAttributeNamed')
        s.header()
        s.put(filler(4, 20))
        s.string('GLOBAL')
        values = [(0, b''), (4, u32(3)), (9, u32(4)), (6, f64s(1.5)), (12, f64s(2.5)), (7, b'\x01'),
                  (10, mfc_string('text')), (17, f64s(1, 2, 3)), (18, f64s(4, 5, 6)),
                  (11, u32(2) + b'\x04' + u32(1) + b'\x0b' + u32(1) + b'\x07\x00')]
        for i, (kind, value) in enumerate(values if self.opt.annotations else values[:2]):
            s.string(f'key{i}')
            s.put(bytes([kind]) + value)
        s.string('')
        s.put(u32(0))
        identity = (1, 0, 0, 0, 1, 0, 0, 0, 1)
        front, back = f['front_mapping'] or identity, f['back_mapping'] or identity
        s.new('CFaceTextureCoords')
        s.header()
        s.put(filler(4, 21) + f64s(*front, 9, 10, 11, *back, 21, 22, 23))
        for pins in (1, 2):
            s.put(u32(pins) + f64s(*[0.5 * k for k in range(4 * pins)]))
        s.put(u32(0) + u32(0))
        s.null()

    def face(self, s, entities, f):
        s.new('CFace')
        mapped = f['front_mapping'] or f['back_mapping']
        s.header((lambda: self.attributes(s, f)) if mapped else None)
        s.drawbase(self.slot.get(f['material'], 0), self.slot.get(f['layer'], 0))
        s.put(f64s(*(f['plane'] or (0, 0, 1, 0))) + u32(len(f['uses'])))
        for uses in f['uses']:
            self.loop(s, entities, uses)
        s.put(u16(self.slot.get(f['back_material'], 0)))

    # Components.
    def instance(self, s, i):
        (xx, xy, xz), (yx, yy, yz), (zx, zy, zz) = i['axes']
        ox, oy, oz = i['origin']
        stored = (xx, yx, zx, xy, yy, zy, xz, yz, zz, ox, oy, oz)
        if i.get('image'):
            s.new('CImage')
            s.header()
            s.drawbase(self.slot.get(i['material'], 0), self.slot.get(i['layer'], 0))
            s.ref(self.slot[i['definition']])
            s.put(f64s(*stored) + filler(8, 22))
            s.string('picture.png')
            s.put(filler(16, 23))
            return
        group = i['group']
        schema = self.opt.group_schema if group else self.opt.instance_schema
        s.new('CGroup' if group else 'CComponentInstance', schema)
        s.header()
        s.drawbase(self.slot.get(i['material'], 0), self.slot.get(i['layer'], 0))
        s.ref(self.slot[i['definition']])
        s.put(f64s(*stored, i['divisor']))
        s.string(i['name'])
        if schema >= (1 if group else 5):
            s.put(filler(16, 24))

    def entity_list(self, s, entities):
        """Writes the entities inline; returns how many references were written."""
        self.points.update({vid: p for vid, p in entities.vertices})
        self.edges.update({e['id']: e for e in entities.edges})
        count = 0
        for f in entities.faces:
            self.face(s, entities, f)
            count += 1
        for e in entities.edges:
            if e['id'] not in self.slot:
                self.edge(s, entities, e)
                count += 1
        for i in entities.instances:
            self.instance(s, i)
            count += 1
        return count

    def definition(self, s, did, name, entities, index):
        self.slot[did] = s.new('CComponentDefinition', 3)
        s.header()
        s.put(filler(22 if self.major > 16 else 20, 25) + u32(1))
        s.ref(self.slot[self.first_layer])
        s.put(u16(0))
        count_at = len(s.out)
        if self.major >= 20:
            s.put(mfc_string('') + u32(0) + u32(0))
        else:
            s.put(u32(0) + u32(0))
        written = self.entity_list(s, entities)
        struct.pack_into('<I', s.out, count_at + (8 if self.major >= 20 else 4), written)
        relations = 1 if self.opt.annotations and index == 0 else 0
        s.put(u32(relations))
        for _ in range(relations):
            s.new('CRelationship')
            s.header()
            s.ref(self.slot[did])
            s.null()
        s.put(u16(0) + filler(16, 26))
        s.string(name)
        s.string(f'{name} description')
        s.string('')
        s.put(u32(0) + filler(index * 7 % 40, 27))
        self.thumbnail(s, first=index == 0)

    def thumbnail(self, s, first):
        s.new('CThumbnail')
        s.header()
        if first:
            s.new('CCamera')
            s.put(filler(137, 28) + u16(2))
            s.string('Thumbnail camera')
            s.put(filler(33, 29))
            self.dib(s, b'\x89PNG thumbnail')
        else:
            s.null()
            s.null()

    # Annotations, written before the root's geometry in the richest files.
    def annotations(self, s):
        layer = self.slot[self.first_layer]
        for k in range(2):
            s.new('CConstructionLine')
            s.header()
            s.drawbase(layer=layer)
            s.put(f64s(0, 0, 0, 1, 0, 0, 0.5, 2) + filler(7 if self.major == 17 else 4, 30))
            s.new('CConstructionPoint')
            s.header()
            s.drawbase()
            s.put(f64s(1, 2, 3, 4, 5, 6) + b'\x01')
        s.new('CSectionPlane')
        s.header()
        s.drawbase()
        s.put(f64s(0.0, 0, 1, -5))
        s.new('CSectionPlane')
        s.header()
        s.drawbase()
        # A reference before the plane; with the plane's first bytes it reads as no number.
        s.ref(layer)
        s.put(b'\x00\x00\x00\x00\xf0\x7f\x00\x00' + f64s(0, 1, -5))
        s.string('Section')
        s.string('S1')
        s.new('CDimensionLinear')
        s.header()
        s.drawbase()
        s.string('12 m')
        font = s.new('CSkFont')
        s.header()
        s.string('Arial')
        s.put(filler(15, 31))
        s.put(filler(37, 32) + u16(font) + filler(42, 33) + u16(0) + filler(82, 34))
        s.new('CText')
        s.header()
        s.drawbase()
        s.ref(font)
        # Two objects written inside the text, which the reader passes over: a class and its object.
        s.put(u16(0xFFFF) + u16(0) + u16(7) + b'CLeader' + filler(12, 35))
        s.next += 2
        s.frozen = True
        s.put(u32(1) + filler(2, 36) + u32(3) + b'\x01')
        s.string('A note')
        s.put(filler(5, 37))

    def write(self):
        self.points, self.edges, self.curves = {}, {}, {}
        s = Stream(self.major, 37 + self.major)
        self.head(s)
        materials = self.m.materials
        if materials:
            s.put(u32(len(materials)))
            for index, (mid, name) in enumerate(materials):
                self.material(s, mid, name, index)
        layers = self.m.layers
        assert layers, 'the older format always holds a layer'
        s.put(filler(4, 38) + (filler(1, 39) if self.major >= 17 else b'') + u32(len(layers)))
        self.first_layer = layers[0][0]
        for index, (lid, name, _hidden) in enumerate(layers):
            if index == 1 and self.opt.zero_between_layers:
                s.null()
            self.layer(s, lid, name, index)
        s.ref(self.slot[self.first_layer])
        definitions = self.m.definitions
        counted = len(definitions) - (1 if self.opt.trailing_definition and definitions else 0)
        s.put(u32(counted))
        for index, (did, name, entities) in enumerate(definitions):
            self.definition(s, did, name, entities, index)
        count_at = len(s.out)
        s.put(u32(0))
        written = 0
        if self.opt.annotations:
            self.annotations(s)
            written += 8
        written += self.entity_list(s, self.m.root)
        struct.pack_into('<I', s.out, count_at, written)
        s.put(filler(40, 40))
        return bytes(s.out)


def legacy_file(model, materials, major, options=None):
    """The model in the older format of the given major version."""
    return LegacyWriter(model, materials, major, options or Options()).write()
