// Files made to attack the drawing views: every value such a file gives to a
// style, every resource it names and every piece of markup it carries points
// at `address` (a listener on loopback standing for a web server), tries to
// set the global `__bmPwned` or to change the page's `--bm-sentinel`.
import { P_NS, pack, px, rels, tree, types } from './office_fixtures';

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
/** A colour value with an address behind it. */
const tainted = (address: string, what: string) => `FFFFFF url(${address}/${what})`;

/** One slide whose background, shape fill, outline, theme colour, run colour and typeface carry addresses. */
export function hostilePptx(address: string): Promise<Buffer> {
  const fill = (what: string) => `<a:solidFill><a:srgbClr val="${tainted(address, what)}"/></a:solidFill>`;
  const shape = '<p:sp><p:nvSpPr><p:cNvPr id="3" name="Box"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
    + `<p:spPr><a:xfrm><a:off x="${px(40)}" y="${px(40)}"/><a:ext cx="${px(400)}" cy="${px(200)}"/></a:xfrm>`
    + `${fill('pptx-fill')}<a:ln>${fill('pptx-line')}</a:ln></p:spPr>`
    + `<p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang="en-US" sz="2400">${fill('pptx-run')}`
    + `<a:latin typeface="x;background:url(${address}/pptx-font)"/></a:rPr><a:t>hostile slide</a:t></a:r></a:p></p:txBody></p:sp>`;
  const themed = '<p:sp><p:nvSpPr><p:cNvPr id="4" name="Themed"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
    + `<p:spPr><a:xfrm><a:off x="${px(40)}" y="${px(300)}"/><a:ext cx="${px(100)}" cy="${px(100)}"/></a:xfrm>`
    + '<a:solidFill><a:schemeClr val="accent1"/></a:solidFill></p:spPr></p:sp>';
  const background = `<p:bg><p:bgPr>${fill('pptx-background')}</p:bgPr></p:bg>`;
  const slide = tree(shape + themed).replace('<p:cSld>', `<p:cSld>${background}`);
  return pack({
    '[Content_Types].xml': types({ '/ppt/presentation.xml': 'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml' }),
    '_rels/.rels': rels([{ id: 'rId1', type: 'officeDocument', target: 'ppt/presentation.xml' }]),
    'ppt/presentation.xml': `${XML}<p:presentation ${P_NS}><p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst>`
      + `<p:sldSz cx="${px(960)}" cy="${px(540)}"/></p:presentation>`,
    'ppt/_rels/presentation.xml.rels': rels([{ id: 'rId2', type: 'slide', target: 'slides/slide1.xml' }]),
    'ppt/slides/slide1.xml': `${XML}<p:sld ${P_NS}>${slide}</p:sld>`,
    'ppt/slides/_rels/slide1.xml.rels': rels([{ id: 'rId1', type: 'slideLayout', target: '../slideLayouts/slideLayout1.xml' }]),
    'ppt/slideLayouts/slideLayout1.xml': `${XML}<p:sldLayout ${P_NS}>${tree('')}</p:sldLayout>`,
    'ppt/slideLayouts/_rels/slideLayout1.xml.rels': rels([{ id: 'rId1', type: 'slideMaster', target: '../slideMasters/slideMaster1.xml' }]),
    'ppt/slideMasters/slideMaster1.xml': `${XML}<p:sldMaster ${P_NS}>${tree('')}`
      + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" hlink="hlink" folHlink="folHlink"/></p:sldMaster>',
    'ppt/slideMasters/_rels/slideMaster1.xml.rels': rels([{ id: 'rId1', type: 'theme', target: '../theme/theme1.xml' }]),
    'ppt/theme/theme1.xml': `${XML}<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="t"><a:themeElements>`
      + `<a:clrScheme name="c"><a:dk1><a:sysClr val="windowText" lastClr="${tainted(address, 'pptx-system')}"/></a:dk1>`
      + `<a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:accent1><a:srgbClr val="${tainted(address, 'pptx-theme')}"/></a:accent1>`
      + '</a:clrScheme></a:themeElements></a:theme>',
  });
}

const MARKUP = (address: string, where: string) =>
  `<style>:root{--bm-sentinel:gone}</style><img src="${address}/${where}-img" onerror="top.__bmPwned=1">`
  + `<script>top.__bmPwned=1;fetch("${address}/${where}-script")</script>`;

/** A drawing with a generated-page frame, a web embed, a picture at an address, tainted colours and text in two scripts. */
export function hostileExcalidraw(address: string): string {
  const base = { angle: 0, strokeWidth: 1, strokeStyle: 'solid', roughness: 0, opacity: 100, groupIds: [], frameId: null,
    roundness: null, seed: 1, version: 1, versionNonce: 1, isDeleted: false, boundElements: null, updated: 1, locked: false,
    fillStyle: 'solid', strokeColor: '#1e1e1e', backgroundColor: 'transparent' };
  return JSON.stringify({
    type: 'excalidraw', version: 2, source: 'test',
    elements: [
      { ...base, id: 'frame', type: 'iframe', x: 0, y: 0, width: 300, height: 200, link: null,
        customData: { generationData: { status: 'done', html: `<html><body>${MARKUP(address, 'iframe')}</body></html>` } } },
      { ...base, id: 'embed', type: 'embeddable', x: 320, y: 0, width: 300, height: 200, link: `${address}/embed` },
      { ...base, id: 'pic', type: 'image', x: 0, y: 220, width: 100, height: 100, fileId: 'web', status: 'saved', scale: [1, 1] },
      { ...base, id: 'box', type: 'rectangle', x: 120, y: 220, width: 100, height: 100,
        strokeColor: `#000 url(${address}/stroke)`, backgroundColor: `url(${address}/fill)` },
      { ...base, id: 'text', type: 'text', x: 240, y: 220, width: 200, height: 25, text: 'Hello 你好 안녕', originalText: 'Hello 你好 안녕',
        fontSize: 20, fontFamily: 5, textAlign: 'left', verticalAlign: 'top', containerId: null, autoResize: true, lineHeight: 1.25 },
    ],
    appState: { viewBackgroundColor: `#fff url(${address}/background)` },
    files: { web: { id: 'web', mimeType: 'image/png', dataURL: `${address}/picture.png`, created: 1 } },
  });
}

/** A glTF triangle (its buffer inside) whose material's picture lies at an address, beside a second one named relative. */
export function hostileGltf(address: string): string {
  const positions = Buffer.from(new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0]).buffer);
  return JSON.stringify({
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, TEXCOORD_0: 1 }, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorTexture: { index: 0 } }, emissiveTexture: { index: 1 } }],
    textures: [{ source: 0 }, { source: 1 }],
    images: [{ uri: `${address}/gltf-texture.png` }, { uri: `${address.replace('http:', '')}/gltf-schemeless.png` }],
    buffers: [{ byteLength: 60, uri: `data:application/octet-stream;base64,${positions.toString('base64')}` }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: 36 }, { buffer: 0, byteOffset: 36, byteLength: 24 }],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 3, type: 'VEC3', min: [0, 0, 0], max: [1, 1, 0] },
      { bufferView: 1, componentType: 5126, count: 3, type: 'VEC2' },
    ],
  });
}

/** A COLLADA triangle whose material's picture lies at an address. */
export function hostileCollada(address: string): string {
  return `<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><up_axis>Y_UP</up_axis></asset>
<library_images><image id="img"><init_from>${address}/dae-texture.png</init_from></image></library_images>
<library_effects><effect id="fx"><profile_COMMON>
<newparam sid="surf"><surface type="2D"><init_from>img</init_from></surface></newparam>
<newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
<technique sid="common"><lambert><diffuse><texture texture="samp" texcoord="UV"/></diffuse></lambert></technique>
</profile_COMMON></effect></library_effects>
<library_materials><material id="mat"><instance_effect url="#fx"/></material></library_materials>
<library_geometries><geometry id="geo"><mesh>
<source id="pos"><float_array id="pos-a" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pos-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="vtx"><input semantic="POSITION" source="#pos"/></vertices>
<triangles material="m" count="1"><input semantic="VERTEX" source="#vtx" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene"><node id="n"><instance_geometry url="#geo"><bind_material><technique_common>
<instance_material symbol="m" target="#mat"/></technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
`;
}

/** An OBJ cube that names its material library at an address. */
export function hostileObj(address: string): string {
  const v = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]];
  const f = [[1, 2, 3, 4], [5, 8, 7, 6], [1, 5, 6, 2], [2, 6, 7, 3], [3, 7, 8, 4], [5, 1, 4, 8]];
  return `mtllib ${address}/obj.mtl\nusemtl skin\n${v.map((p) => `v ${p.join(' ')}`).join('\n')}\n${f.map((q) => `f ${q.join(' ')}`).join('\n')}\n`;
}

/** A board document whose group, note and pen colours carry addresses. */
export function hostileCanvas(address: string): string {
  return JSON.stringify({
    version: 1,
    items: {},
    groups: [{ id: 'g', x: 0, y: 0, w: 300, h: 200, label: 'group', color: `red url(${address}/group)` }],
    notes: [{ id: 'n', x: 400, y: 0, w: 200, h: 120, text: 'note', color: `url(${address}/note);--bm-sentinel:gone` }],
    edges: [],
    draws: [{ id: 'd', x: 0, y: 300, w: 100, h: 100, strokes: [{ color: `url(${address}/stroke#p)`, size: 8, pts: [0, 0, 1, 50, 50, 1, 100, 100, 1] }] }],
  });
}
