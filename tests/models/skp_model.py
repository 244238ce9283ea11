"""A SketchUp model described in Python and written as model.dat."""
from skp_tlv import Ids, Node, f64s, u64


def id_node(parent, entity_id):
    parent.add(1500).add(1502, u64(entity_id))


class Entities:
    """Vertices, edges, faces and instances of the model or of a definition."""

    def __init__(self, ids):
        self.ids = ids
        self.vertices = []  # (id, point)
        self.edges = []  # dict(id, a, b, flags, layer)
        self.edge_of = {}
        self.faces = []
        self.instances = []

    def vertex(self, x, y, z):
        vid = self.ids.take()
        self.vertices.append((vid, (x, y, z)))
        return vid

    def edge(self, a, b, flags=None, layer=None):
        key = frozenset((a, b))
        if flags is None and layer is None and key in self.edge_of:
            return self.edge_of[key]
        eid = self.ids.take()
        self.edges.append(dict(id=eid, a=a, b=b, flags=flags, layer=layer))
        self.edge_of.setdefault(key, self.edges[-1])
        return self.edges[-1]

    def face(self, loops, material=None, back_material=None, layer=None, plane=None, front_mapping=None,
             back_mapping=None):
        """`loops`: lists of vertex ids, the outer one first. Edges are made as needed."""
        uses = []
        for loop in loops:
            loop_uses = []
            for i, a in enumerate(loop):
                b = loop[(i + 1) % len(loop)]
                e = self.edge(a, b)
                loop_uses.append((e['id'], e['a'] == a))
            uses.append(loop_uses)
        self.faces.append(dict(uses=uses, material=material, back_material=back_material, layer=layer,
                               plane=plane, front_mapping=front_mapping, back_mapping=back_mapping))

    def instance(self, definition, axes=((1, 0, 0), (0, 1, 0), (0, 0, 1)), origin=(0, 0, 0), divisor=1.0,
                 material=None, layer=None, name='', group=False, in_5004=False, image=False):
        """`image`: an image in the older format (there a placed picture; here an instance)."""
        self.instances.append(dict(definition=definition, axes=axes, origin=origin, divisor=divisor,
                                   material=material, layer=layer, name=name, group=group, in_5004=in_5004,
                                   image=image))

    def node(self, entity_id=None):
        out = Node(5000)
        if entity_id is not None:
            id_node(out, entity_id)
        vertices = out.add(5001)
        for vid, point in self.vertices:
            v = vertices.add(3000)
            id_node(v, vid)
            v.add(2501, f64s(*point))
        edges = out.add(5002)
        for e in self.edges:
            n = edges.add(3000)
            id_node(n, e['id'])
            n.add(3001, u64(e['a']))
            n.add(3002, u64(e['b']))
            if e['flags'] is not None or e['layer'] is not None:
                common = n.add(2000)
                if e['flags'] is not None:
                    common.add(2003, bytes([e['flags']]))
                if e['layer'] is not None:
                    common.add(2002, u64(e['layer']))
        faces = out.add(5003)
        for f in self.faces:
            faces.value.append(face_node(f))
        components, more = out.add(5004), out.add(5005)
        for i in self.instances:
            if i['in_5004']:
                components.value.append(instance_node(i, 3000))
            elif i['group']:
                more.add(7500).value.append(instance_node(i, 6500))
            else:
                more.value.append(instance_node(i, 6500))
        return out


def mapping_node(tag, matrix):
    side = Node(tag)
    body = side.add(10003)
    body.add(10004, u64(1))
    body.add(10005, f64s(*matrix))
    pin = body.add(10007).add(10008)
    pin.add(10009, f64s(0.0, 0.0))
    pin.add(10010, f64s(0.0, 0.0))
    return side


def face_node(f):
    n = Node(3000)
    loops = n.add(3502)
    for loop_uses in f['uses']:
        uses = loops.add(4500).add(4501)
        for edge_id, forward in loop_uses:
            use = uses.add(4000)
            use.add(4001, u64(edge_id))
            use.add(4002, b'\x01' if forward else b'')
    common = n.add(2000)
    if f['material'] is not None:
        common.add(2001, u64(f['material']))
    if f['layer'] is not None:
        common.add(2002, u64(f['layer']))
    if f['front_mapping'] or f['back_mapping']:
        mappings = common.add(1500).add(1501).add(14001).add(14002).add(10000)
        if f['front_mapping']:
            mappings.value.append(mapping_node(10001, f['front_mapping']))
        if f['back_mapping']:
            mappings.value.append(mapping_node(10002, f['back_mapping']))
    if f['back_material'] is not None:
        n.add(3503, u64(f['back_material']))
    if f['plane'] is not None:
        n.add(3501, f64s(*f['plane']))
    return n


def instance_node(i, tag):
    n = Node(tag)
    n.add(6503, u64(i['definition']))
    (xx, xy, xz), (yx, yy, yz), (zx, zy, zz) = i['axes']
    ox, oy, oz = i['origin']
    # Stored row by row: the first row holds the x parts of the three axes.
    n.add(6502, f64s(xx, yx, zx, xy, yy, zy, xz, yz, zz, ox, oy, oz, i['divisor']))
    if i['name']:
        n.add(6501, i['name'].encode())
    if i['material'] is not None or i['layer'] is not None:
        common = n.add(2000)
        if i['material'] is not None:
            common.add(2001, u64(i['material']))
        if i['layer'] is not None:
            common.add(2002, u64(i['layer']))
    return n


def camera_node(eye, target, up=None, fov=None, perspective=None):
    n = Node(13500)
    n.add(13501, f64s(*eye))
    n.add(13502, f64s(*target))
    if up is not None:
        n.add(13503, f64s(*up))
    if fov is not None:
        n.add(13508, f64s(fov))
    if perspective is not None:
        n.add(13506, b'' if not perspective else b'\x01')
    return n


def style_node(background=None, sky=None, ground=None, edge=None, face=None, draw_sky=None, draw_ground=None,
               transparency=None):
    n = Node(29500)
    for tag, colour in ((29527, background), (29541, sky), (29543, ground), (29528, edge), (29532, face)):
        if colour is not None:
            n.add(tag, bytes(colour))
    if draw_sky is not None:
        n.add(29544, bytes([draw_sky]))
    if draw_ground is not None:
        n.add(29545, bytes([draw_ground]))
    if transparency is not None:
        n.add(29547, struct_u32(transparency))
    return n


def struct_u32(value):
    return value.to_bytes(4, 'little')


class Model:
    def __init__(self):
        self.ids = Ids()
        self.root = Entities(self.ids)
        self.definitions = []  # (id, name, Entities)
        self.materials = []  # (id, name)
        self.layers = []  # (id, name, hidden)
        self.scenes = []  # (id, name, camera node or None, style node or None)
        self.camera = None
        self.style = None

    def definition(self, name):
        entities = Entities(self.ids)
        def_id = self.ids.take()
        self.definitions.append((def_id, name, entities))
        return def_id, entities

    def material(self, name):
        mid = self.ids.take()
        self.materials.append((mid, name))
        return mid

    def layer(self, name, hidden=False):
        lid = self.ids.take()
        self.layers.append((lid, name, hidden))
        return lid

    def scene(self, name, camera=None, style=None):
        self.scenes.append((self.ids.take(), name, camera, style))

    def model_dat(self):
        root = Node(1)
        root.add(502).value.append(self.root.node())
        materials = root.add(503).add(12500).add(12501)
        for mid, name in self.materials:
            m = materials.add(13000)
            id_node(m, mid)
            m.add(13004, name.encode())
        layers = root.add(504).add(15000).add(15001)
        for lid, name, hidden in self.layers:
            layer = layers.add(15500)
            id_node(layer, lid)
            layer.add(15501, name.encode())
            layer.add(15502, b'\x01' if hidden else b'\x00')
        definitions = root.add(505).add(6000).add(6001)
        for def_id, name, entities in self.definitions:
            d = definitions.add(5500)
            d.value.append(entities.node(def_id))
            d.add(5502, name.encode())
        if self.camera is not None:
            root.add(506).value.append(self.camera)
        if self.style is not None:
            root.add(507).value.append(self.style)
        scenes = root.add(519).add(28000).add(28001)
        for sid, name, camera, style in self.scenes:
            s = scenes.add(29000)
            head = s.add(28500)
            id_node(head, sid)
            head.add(28501, name.encode())
            if camera is not None:
                s.add(29002).value.append(camera)
            if style is not None:
                s.add(29005).value.append(style)
        return root.encode()


def material_xml(name, rgb=None, alpha=None, trans=None, scale=None):
    attrs = [f'name="{name}"']
    if rgb is not None:
        attrs += [f'colorRed="{rgb[0]}"', f'colorGreen="{rgb[1]}"', f'colorBlue="{rgb[2]}"']
    if alpha is not None:
        attrs.append(f'colorAlpha="{alpha}"')
    if trans is not None:
        attrs += ['useTrans="1"', f'trans="{trans}"']
    texture = f'<mat:texture xScale="{scale[0]}" yScale="{scale[1]}"/>' if scale else ''
    return f'<?xml version="1.0"?>\n<mat:material {" ".join(attrs)}>{texture}</mat:material>\n'.encode()
