#!/usr/bin/env python3
"""Makes the SketchUp files the tests and the benchmark read.

    make_skp.py fixtures DIR       the test files
    make_skp.py grid PATH FACES    a model of about FACES square faces
    make_skp.py grid-legacy PATH FACES    the same in the older format (major 8)
    make_skp.py sample PATH        the sample model (sample-scene-style: no style of the file's own)
"""
import os
import struct
import sys
import zlib

from skp_legacy import MaterialSpec, Options, legacy_file
from skp_model import Model, camera_node, material_xml, style_node
from skp_tlv import container, png, record, u64, f64s

PREVIEW = png(8, 8, (0, 200, 0))
MODEL_PREVIEW = png(4, 4, (200, 0, 0))
BRICK = png(2, 2, (150, 50, 20))
JPEG = b'\xff\xd8\xff\xe0' + b'\x00\x10JFIF\x00' + b'\x11' * 20 + b'\xff\xd9'


def square(entities, x0, y0, x1, y1, z=0.0):
    return [entities.vertex(x0, y0, z), entities.vertex(x1, y0, z), entities.vertex(x1, y1, z),
            entities.vertex(x0, y1, z)]


def sample(file_style=True):
    """Nested components with transforms, materials with and without
    textures, hidden and shown layers, scenes, a face with a hole, edges;
    without `file_style`, only the scene "Front" holds a style."""
    m = Model()
    base, hidden, top = m.layer('Base'), m.layer('Hidden', hidden=True), m.layer('Top')
    red, brick, glass, plain = m.material('Red'), m.material('Brick'), m.material('Glass'), m.material('Plain')
    tri_id, tri = m.definition('Triangle')
    tri.face([[tri.vertex(0, 0, 0), tri.vertex(1, 0, 0), tri.vertex(0, 1, 0)]], plane=(0, 0, 1, 0))
    frame_id, frame = m.definition('Frame')
    frame.instance(tri_id, axes=((2, 0, 0), (0, 2, 0), (0, 0, 2)), origin=(0, 0, 1))
    r = m.root
    outer = square(r, 0, 0, 10, 10)
    hole = [r.vertex(2, 2, 0), r.vertex(2, 4, 0), r.vertex(4, 4, 0), r.vertex(4, 2, 0)]
    r.face([outer, hole], material=red, layer=top, plane=(0, 0, 1, 0))
    r.face([square(r, 20, 0, 22, 2)], back_material=brick, plane=(0, 0, 1, 0),
           back_mapping=(1, 0, 0, 0, 1, 0, 0, 0, 1))
    r.face([[r.vertex(30, 0, 0), r.vertex(30, 5, 0), r.vertex(30, 5, 5), r.vertex(30, 0, 5)]], plane=(1, 0, 0, -30))
    r.face([square(r, 60, 0, 61, 1)], material=plain, plane=(0, 0, 1, 0))
    r.face([square(r, 70, 0, 71, 1)], material=99999, plane=(0, 0, 1, 0))
    r.edge(r.vertex(40, 0, 0), r.vertex(41, 0, 0), flags=1)
    r.edge(r.vertex(50, 0, 0), r.vertex(51, 0, 0), layer=hidden)
    r.instance(tri_id, origin=(100, 0, 0), material=glass, layer=base)
    r.instance(frame_id, origin=(0, 50, 0), layer=hidden, group=True, name='Frame group')
    r.instance(tri_id, origin=(10, 10, 10), divisor=2.0, in_5004=True)
    r.instance(777, origin=(0, 0, 0))
    m.camera = camera_node((10, -20, 5), (0.5, 0.25, 0.125), fov=60.0)
    if file_style:
        m.style = style_node(background=(1, 2, 3, 255), sky=(4, 5, 6, 255), ground=(7, 8, 9, 255),
                             edge=(10, 11, 12, 255), face=(200, 201, 202, 255), draw_sky=1, transparency=250)
    m.scene('Front', camera=camera_node((0.5, -10, 0.25), (0.5, 0.25, 0.125), up=(0.25, 0.5, 1), fov=180.0, perspective=False),
            style=style_node(background=(9, 9, 9, 255)))
    m.scene('Plain')
    entries = [
        ('materials/Red/material.xml', material_xml('Red', rgb=(255, 128, 0))),
        ('materials/Brick/material.xml', material_xml('Brick', rgb=(200, 100, 50), scale=(2, 4))),
        ('materials/Brick/thumbnail.jpg', JPEG),
        ('materials/Brick/brick.png', BRICK),
        ('materials/Glass/material.xml', material_xml('Glass', rgb=(0, 0, 255), trans=0.5)),
        ('meta/preview_thumbnail.png', PREVIEW),
        ('meta/model_thumbnail.png', MODEL_PREVIEW),
    ]
    return container(m.model_dat(), entries)


def grid_model(faces):
    """About `faces` unit squares sharing their vertices and edges, on two
    materials and two layers."""
    m = Model()
    layers = [m.layer('A'), m.layer('B')]
    materials = [m.material('Red'), m.material('Brick')]
    side = max(1, int(faces ** 0.5))
    rows = (faces + side - 1) // side
    r = m.root
    ids = [[r.vertex(float(x), float(y), 0.0) for x in range(side + 1)] for y in range(rows + 1)]
    made = 0
    for y in range(rows):
        for x in range(side):
            if made == faces:
                break
            loop = [ids[y][x], ids[y][x + 1], ids[y + 1][x + 1], ids[y + 1][x]]
            r.face([loop], material=materials[(x + y) % 2], layer=layers[y % 2], plane=(0, 0, 1, 0))
            made += 1
    return m


def grid(faces):
    entries = [('materials/Red/material.xml', material_xml('Red', rgb=(255, 0, 0))),
               ('materials/Brick/material.xml', material_xml('Brick', rgb=(200, 100, 50), scale=(1, 1))),
               ('materials/Brick/brick.png', BRICK)]
    return container(grid_model(faces).model_dat(), entries)


def raw_id(value):
    return record(1500, record(1502, u64(value)))


def empty_entities(entity_id=None):
    body = (raw_id(entity_id) if entity_id is not None else b'') + b''.join(record(t, b'') for t in (5001, 5002, 5003, 5004))
    return body


def triangle_entities():
    """A triangle face with ids 1..3 (vertices) and 11..13 (edges)."""
    vertices = b''.join(record(3000, raw_id(i + 1) + record(2501, f64s(*p)))
                        for i, p in enumerate(((0, 0, 0), (1, 0, 0), (0, 1, 0))))
    edges = b''.join(record(3000, raw_id(11 + i) + record(3001, u64(1 + i)) + record(3002, u64(1 + (i + 1) % 3)))
                     for i in range(3))
    uses = b''.join(record(4000, record(4001, u64(11 + i)) + record(4002, b'\x01')) for i in range(3))
    face = record(3000, record(3502, record(4500, record(4501, uses))) + record(3501, f64s(0, 0, 1, 0)))
    return record(5001, vertices) + record(5002, edges) + record(5003, face)


def placed(definition, tag_group=True):
    transform = f64s(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1)
    instance = record(6500, record(6503, u64(definition)) + record(6502, transform))
    return record(5005, record(7500, instance) if tag_group else instance)


def chain(count, fan_out=1):
    """Definitions 100 … 100+count−1, each placing the next `fan_out` times
    (as groups); the last holds a triangle. The root places the first."""
    definitions = []
    for i in range(count):
        did = 100 + i
        if i + 1 < count:
            nxt = placed(did + 1)
            body = raw_id(did) + record(5001, b'') + record(5005, b''.join([nxt[6:]] * fan_out))
        else:
            body = raw_id(did) + triangle_entities()
        definitions.append(record(5500, record(5000, body)))
    root = record(502, record(5000, placed(100)))
    model = record(1, root + record(505, record(6000, record(6001, b''.join(definitions)))))
    return container(model)


def deep_records(depth):
    """`depth` records each holding the next: far beyond the tree's depth bound."""
    base = record(5001, b'')
    heads = [struct.pack('<HI', 5000, len(base) + 6 * k) for k in range(depth - 1, -1, -1)]
    return container(record(1, record(502, b''.join(heads) + base)))


def declared_size(file_bytes, entry, size):
    """The file with `entry`'s uncompressed size in the central directory changed."""
    out = bytearray(file_bytes)
    at = out.rfind(b'PK\x01\x02' + b'', 0)
    while at >= 0:
        name_length = struct.unpack_from('<H', out, at + 28)[0]
        if out[at + 46:at + 46 + name_length] == entry.encode():
            struct.pack_into('<I', out, at + 24, size)
            return bytes(out)
        at = out.rfind(b'PK\x01\x02', 0, at)
    raise ValueError('no such entry')


def legacy_header():
    return b'\xff\xfe\xff\x0e' + 'SketchUp Model'.encode('utf-16-le') + b'\x00' * 8 + b'CVersionMap' + b'\x00' * 40


# Models written in both formats, each richer than the one before; the
# older format in each major version whose layout differs.
LEGACY_MAJORS = (8, 16, 17, 19, 20)
STYLE = dict(background=(1, 2, 3, 255), edge=(10, 11, 12, 255), face=(200, 201, 202, 255), sky=(4, 5, 6, 255),
             ground=(7, 8, 9, 255), draw_sky=1, draw_ground=0, transparency=40)
STONE = b'\xff\xd8\xff\xe0' + b'\x00\x10JFIF\x00' + b'\x22' * 20 + b'\xff\xd9'
MATERIALS = {
    'Red': MaterialSpec((255, 128, 0)),
    'Brick': MaterialSpec((200, 100, 50), texture=BRICK, scale=(2.0, 4.0), texture_file='brick.png'),
    'Glass': MaterialSpec((0, 0, 255), trans=0.5),
    'Stone': MaterialSpec((90, 90, 90), texture=STONE, scale=(0.5, 0.5)),
}


def material_entries(names):
    entries = []
    for name in names:
        spec = MATERIALS[name]
        scale = spec.scale if spec.texture is not None else None
        entries.append((f'materials/{name}/material.xml', material_xml(name, rgb=spec.rgb, trans=spec.trans, scale=scale)))
        if spec.texture is not None:
            entries.append((f'materials/{name}/{name.lower()}.{"png" if spec.texture[:4] == BRICK[:4] else "jpg"}',
                            spec.texture))
    return entries


def level_bare(m):
    m.layer('Layer0')
    r = m.root
    r.face([[r.vertex(0, 0, 0), r.vertex(3, 0, 0), r.vertex(0, 2, 0)]], plane=(0, 0, 1, 0))


def level_coloured(m):
    m.layer('Layer0')
    walls = m.layer('Walls')
    red = m.material('Red')
    r = m.root
    r.face([square(r, 0, 0, 4, 4)], material=red, layer=walls, plane=(0, 0, 1, 0))
    r.face([[r.vertex(5, 0, 0), r.vertex(5, 2, 0), r.vertex(5, 2, 3)]], plane=(1, 0, 0, -5))
    r.edge(r.vertex(10, 0, 0), r.vertex(11, 0, 0), layer=walls)
    r.edge(r.vertex(12, 0, 0), r.vertex(13, 0, 0), flags=1)
    r.edge(r.vertex(14, 0, 0), r.vertex(15, 0, 0), flags=8)
    m.style = style_node(**{k: STYLE[k] for k in ('background', 'sky', 'ground', 'edge', 'draw_sky', 'draw_ground',
                                                   'transparency')}, face=STYLE['face'])


def level_textured(m):
    level_coloured(m)
    top = m.layer('Top')
    brick, glass, stone = m.material('Brick'), m.material('Glass'), m.material('Stone')
    r = m.root
    outer = square(r, 20, 0, 30, 10)
    hole = [r.vertex(22, 2, 0), r.vertex(22, 4, 0), r.vertex(24, 4, 0), r.vertex(24, 2, 0)]
    r.face([outer, hole], material=m.materials[0][0], layer=top, plane=(0, 0, 1, 0))
    r.face([square(r, 40, 0, 42, 2)], back_material=brick, plane=(0, 0, 1, 0), back_mapping=(1, 0, 0, 0, 1, 0, 0, 0, 1))
    r.face([square(r, 50, 0, 52, 2)], material=stone, plane=(0, 0, 1, 0), front_mapping=(2, 0, 0, 0, 2, 0, 0.5, 0, 1))
    r.face([square(r, 60, 0, 61, 1)], material=glass, plane=(0, 0, 1, 0))


def level_components(m):
    level_textured(m)
    glass, top = m.materials[2][0], m.layers[2][0]
    tri_id, tri = m.definition('Triangle')
    tri.face([[tri.vertex(0, 0, 0), tri.vertex(1, 0, 0), tri.vertex(0, 1, 0)]], plane=(0, 0, 1, 0),
             front_mapping=(1, 0, 0, 0, 1, 0, 0, 0, 1))
    frame_id, frame = m.definition('Frame')
    frame.face([square(frame, 0, 0, 1, 1, z=3)], plane=(0, 0, 1, -3))
    frame.instance(tri_id, axes=((2, 0, 0), (0, 2, 0), (0, 0, 2)), origin=(0, 0, 1))
    frame.instance(tri_id, origin=(5, 0, 0), group=True, name='Inner')
    frame.instance(tri_id, origin=(9, 0, 0), image=True)
    r = m.root
    r.instance(tri_id, origin=(100, 0, 0), material=glass, layer=top)
    r.instance(frame_id, origin=(0, 50, 0), layer=m.layers[1][0], group=True, name='Frame group')
    r.instance(tri_id, origin=(10, 10, 10), divisor=2.0, name='Half')
    r.instance(tri_id, axes=((0, 1, 0), (-1, 0, 0), (0, 0, 1)), origin=(0, -20, 0), image=True)


LEVELS = (('bare', level_bare, Options), ('coloured', level_coloured, Options),
          ('textured', level_textured, Options), ('components', level_components, Options),
          ('annotated', level_components,
           lambda **kw: Options(annotations=True, zero_between_layers=True, trailing_definition=True, **kw)))


def legacy_fixtures():
    """legacy_<level>_v<major>.skp and same_<level>.skp: one model in each format."""
    files = {}
    for name, build, options in LEVELS:
        m = Model()
        build(m)
        files[f'same_{name}.skp'] = container(m.model_dat(), material_entries(n for _, n in m.materials))
        style = STYLE if m.style is not None else None
        for major in LEGACY_MAJORS:
            schemas = dict(instance_schema=4, group_schema=0) if major == 8 else {}
            files[f'legacy_{name}_v{major}.skp'] = legacy_file(m, MATERIALS, major, options(style=style, **schemas))
    return files


def fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'sample.skp': sample(),
        'empty.skp': container(record(1, b'')),
        'no_model.skp': container(None, [('other.dat', b'x')]),
        'not_tlv.skp': container(b'abc'),
        'empty_dat.skp': container(b''),
        'only_model_thumb.skp': container(record(1, b''), [('meta/model_thumbnail.png', MODEL_PREVIEW)]),
        'jpeg_named_png.skp': container(record(1, b''), [('meta/preview_thumbnail.png', JPEG)]),
        'no_preview.skp': container(record(1, b''), [('x/y.png', PREVIEW)]),
        'legacy_dib.skp': legacy_header() + b'CDib' + struct.pack('<II', 1, len(PREVIEW)) + PREVIEW + b'tail',
        'legacy_png.skp': legacy_header() + b'CDib' + struct.pack('<II', 5, 4) + b'zzzz' + PREVIEW[:40] +
                          b'..' + PREVIEW + b'end',
        'legacy_jpeg.skp': legacy_header() + b'junk' + JPEG + b'more',
        'chain.skp': chain(1_000_000),
        'doubling.skp': chain(40, fan_out=2),
        'deep_records.skp': deep_records(1_000_000),
        'huge_declared.skp': declared_size(grid(16), 'model.dat', 100_000_000 * 24),
        'huge_record.skp': container(struct.pack('<HI', 1, 100_000_000 * 24) + record(502, b'')),
    }
    files.update(legacy_fixtures())
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    for name, data in (('brick.png', BRICK), ('preview.png', PREVIEW), ('model_preview.png', MODEL_PREVIEW), ('jpeg.jpg', JPEG)):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def main(argv):
    if len(argv) == 3 and argv[1] == 'fixtures':
        fixtures(argv[2])
    elif len(argv) == 4 and argv[1] == 'grid':
        with open(argv[2], 'wb') as f:
            f.write(grid(int(argv[3])))
    elif len(argv) == 4 and argv[1] == 'grid-legacy':
        with open(argv[2], 'wb') as f:
            f.write(legacy_file(grid_model(int(argv[3])), MATERIALS, 8))
    elif len(argv) == 3 and argv[1] in ('sample', 'sample-scene-style'):
        with open(argv[2], 'wb') as f:
            f.write(sample(file_style=argv[1] == 'sample'))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
