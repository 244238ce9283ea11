// Documents the view and tile tests write for themselves: a Photoshop file
// with a composite and no layers, a one-page PDF, and small 3D models (text
// STL, OBJ without normals, glTF with its buffer inside).

/** A w × h RGB(A) Photoshop document whose composite is `pixel(x, y)` → [r, g, b, a]. */
export function psd(w: number, h: number, pixel: (x: number, y: number) => number[], alpha = false): Buffer {
  const channels = alpha ? 4 : 3;
  const head = Buffer.alloc(26);
  head.write('8BPS', 0, 'latin1');
  head.writeUInt16BE(1, 4);
  head.writeUInt16BE(channels, 12);
  head.writeUInt32BE(h, 14);
  head.writeUInt32BE(w, 18);
  head.writeUInt16BE(8, 22);
  head.writeUInt16BE(3, 24); // RGB
  const empty = Buffer.alloc(4); // colour mode data, resources, layers: none
  const planes = Buffer.alloc(2 + channels * w * h); // compression 0: raw planes
  for (let c = 0; c < channels; c++) {
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) planes[2 + c * w * h + y * w + x] = pixel(x, y)[c];
  }
  return Buffer.concat([head, empty, empty, empty, planes]);
}

/** A one-page PDF of 200 × 100 points holding a filled rectangle. */
export function pdf(): Buffer {
  const content = '0 0.6 0 rg 20 20 160 60 re f';
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

/** A tetrahedron as text STL. */
export function stl(): string {
  const v = [[0, 0, 0], [10, 0, 0], [0, 10, 0], [0, 0, 10]];
  const faces = [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]];
  const facet = (f: number[]) => `facet normal 0 0 0\nouter loop\n${f.map((i) => `vertex ${v[i].join(' ')}`).join('\n')}\nendloop\nendfacet`;
  return `solid t\n${faces.map(facet).join('\n')}\nendsolid t\n`;
}

/** A cube as OBJ without normals. */
export function obj(): string {
  const vs = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]];
  const fs = [[1, 2, 3, 4], [5, 8, 7, 6], [1, 5, 6, 2], [2, 6, 7, 3], [3, 7, 8, 4], [5, 1, 4, 8]];
  return `${vs.map((p) => `v ${p.join(' ')}`).join('\n')}\n${fs.map((f) => `f ${f.join(' ')}`).join('\n')}\n`;
}

/**
 * A glTF triangle with one animation; its buffer travels inside the file as a
 * data URI, or, given a name, in that file beside it (`bytes` of the answer).
 */
export function gltfWith(bufferName?: string): { json: string; bytes: Buffer } {
  const positions = new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]);
  const times = new Float32Array([0, 1]);
  const moves = new Float32Array([0, 0, 0, 0, 1, 0]);
  const bytes = Buffer.concat([positions, times, moves].map((a) => Buffer.from(a.buffer)));
  const uri = bufferName !== undefined ? encodeURIComponent(bufferName) : `data:application/octet-stream;base64,${bytes.toString('base64')}`;
  const json = JSON.stringify({
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 } }] }],
    buffers: [{ byteLength: bytes.length, uri }],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: 36 },
      { buffer: 0, byteOffset: 36, byteLength: 8 },
      { buffer: 0, byteOffset: 44, byteLength: 24 },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 3, type: 'VEC3', min: [0, 0, 0], max: [1, 1, 0] },
      { bufferView: 1, componentType: 5126, count: 2, type: 'SCALAR', min: [0], max: [1] },
      { bufferView: 2, componentType: 5126, count: 2, type: 'VEC3' },
    ],
    animations: [{ channels: [{ sampler: 0, target: { node: 0, path: 'translation' } }], samplers: [{ input: 1, output: 2 }] }],
  });
  return { json, bytes };
}

export const gltf = (): string => gltfWith().json;
