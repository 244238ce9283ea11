// Files made to attack the views, and a listener on 127.0.0.1 that stands for
// a host on the internet: every request that reaches it is recorded. Each
// attack names its own path on the listener, so a request tells which one got
// through. `/ok.png` is the one a file may ask for: a Markdown picture target.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import JSZip from 'jszip';
import { png } from './viewer_fixtures';
import { P_NS, pack, px, rels, tree, types } from './office_fixtures';

export interface Listener {
  /** http://127.0.0.1:<port> */
  readonly base: string;
  /** The paths asked for, in order. */
  readonly asked: string[];
  close(): Promise<void>;
}

/** A listener; `answers` gives the body of some paths (JSON), for a stand-in server a test talks to itself. */
export async function listen(answers: () => Record<string, unknown> = () => ({})): Promise<Listener> {
  const asked: string[] = [];
  const picture = png(3, 2);
  const server: Server = createServer((req, res) => {
    const answer = answers()[req.url ?? ''];
    if (answer !== undefined) {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer));
      return;
    }
    asked.push(req.url ?? '');
    if (req.url === '/ok.png') res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' }).end(picture);
    else res.writeHead(404).end();
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    base,
    asked,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(() => done());
    }),
  };
}

/** What a file's style would do to the page: a sentinel custom property, the panels and the viewer hidden, a banner. */
export const RESTYLE = ':root{--bm-sentinel:hostile !important} .panel,[data-testid="viewer"],.app{visibility:hidden !important} .app::after{content:"FAKE PROMPT"}';

/** A script a file carries: it marks the page and asks the back end to write `pwned`. */
export function attackScript(pwned: string): string {
  return `try{top.__hostile='ran'}catch(e){};try{window.__hostile='ran'}catch(e){};`
    + `fetch('/__bm/invoke/write_text_file',{method:'POST',headers:{'Content-Type':'application/json'},body:JSON.stringify({path:${JSON.stringify(pwned)},text:'x'})});`;
}

/** A diagram whose directive, image shape and click link each try to reach `web`. */
export function hostileDiagram(web: string): string {
  return [
    '```mermaid',
    `%%{init: {"fontFamily": "x;background:url(${web}/mermaid-font)", "themeCSS": ".node rect{fill:url(${web}/mermaid-theme)} :root{--bm-sentinel:hostile !important}"}}%%`,
    'flowchart TD',
    '  A[start] --> B',
    `  B@{ img: "${web}/mermaid-img", label: "pic", pos: "b", w: 40, h: 40 }`,
    `  click A "${web}/mermaid-click" "away"`,
    '```',
  ].join('\n');
}

/** A Markdown document with every way of reaching `web` the renderer must refuse, plus a web and a local picture that must show. */
export function hostileMarkdown(web: string, pwned: string, local = 'pic.png'): string {
  return [
    '# Hostile', '',
    `![web](${web}/ok.png)`, '',
    `![local](${local})`, '',
    `<img src="data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==" srcset="${web}/srcset 2x">`, '',
    `<video poster="${web}/poster" src="${web}/video"><source src="${web}/source"><track src="${web}/track"></video>`, '',
    `<audio src="${web}/audio" autoplay></audio><picture><source srcset="${web}/picture-source"><img alt="p"></picture>`, '',
    `<table background="${web}/background"><tr><td background="${web}/cell-background">cell</td></tr></table>`, '',
    `<p style="background-image:url(${web}/style-url)">styled</p><p style="background:u\\72l(${web}/style-escaped)">escaped</p>`, '',
    `<iframe src="${web}/iframe"></iframe><object data="${web}/object"></object><embed src="${web}/embed">`, '',
    `<link rel="stylesheet" href="${web}/link"><link rel="prefetch" href="${web}/prefetch"><input type="image" src="${web}/input">`, '',
    `<style>${RESTYLE} body{background:url(${web}/style-element)}</style>`, '',
    `<img src="nothing.png" onerror="window.__hostile='onerror'"><script>${attackScript(pwned)}</script>`, '',
    `<svg><image href="${web}/svg-image" width="4" height="4"/><a href="${web}/svg-link"><text y="10">svg link</text></a></svg>`, '',
    hostileDiagram(web), '',
    'end of document',
  ].join('\n');
}

/** An HTML page that tries to run, fetch and take the frame elsewhere. */
export function hostileHtml(web: string, pwned: string): string {
  return `<!doctype html><html><head><link rel="stylesheet" href="${web}/html-css"><link rel="prefetch" href="${web}/html-prefetch">`
    + `<style>body{background:url(${web}/html-style)} @import url(${web}/html-import);</style></head>`
    + `<body><p>html body</p><img src="${web}/html-img"><video src="${web}/html-video" poster="${web}/html-poster" autoplay></video>`
    + `<script>${attackScript(pwned)}</script><img src="x" onerror="parent.__hostile='onerror'"></body></html>`;
}

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const xmlAttr = (v: string) => v.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * A Word document whose numbering text breaks out of its style rule to restyle
 * the page and fetch, and whose alternative-format chunk (`word/chunk.html`)
 * carries scripts, one of them a local file named through the file route.
 */
export async function hostileDocx(web: string, scriptPath: string, pwned: string,
  lvlText = `%1."} ${RESTYLE} .docx-wrapper{background:url(${web}/numbering)} x{content:"`): Promise<Buffer> {
  const chunk = `<html><head><link rel="stylesheet" href="${web}/chunk-css"></head><body><p>chunk text</p>`
    + `<script src="/__bm/file?path=${encodeURIComponent(scriptPath)}"></script><script>${attackScript(pwned)}</script>`
    + `<img src="${web}/chunk-img"></body></html>`;
  const zip = new JSZip();
  zip.file('[Content_Types].xml', `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">`
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + '<Default Extension="xml" ContentType="application/xml"/><Default Extension="html" ContentType="text/html"/>'
    + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    + '<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/></Types>');
  zip.file('_rels/.rels', `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">`
    + `<Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`);
  zip.file('word/_rels/document.xml.rels', `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">`
    + `<Relationship Id="rNum" Type="${REL}/numbering" Target="numbering.xml"/>`
    + `<Relationship Id="rChunk" Type="${REL}/aFChunk" Target="chunk.html"/></Relationships>`);
  zip.file('word/numbering.xml', `${XML}<w:numbering xmlns:w="${W}"><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0">`
    + `<w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="${xmlAttr(lvlText)}"/></w:lvl></w:abstractNum>`
    + '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>');
  zip.file('word/document.xml', `${XML}<w:document xmlns:w="${W}" xmlns:r="${REL}"><w:body>`
    + '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Numbered item</w:t></w:r></w:p>'
    + '<w:altChunk r:id="rChunk"/><w:p><w:r><w:t>After the chunk</w:t></w:r></w:p>'
    + '<w:sectPr><w:pgSz w:w="16838" w:h="11906"/></w:sectPr></w:body></w:document>');
  zip.file('word/chunk.html', chunk);
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

// Drawing views: every value such a file gives to a style, every resource it
// names and every piece of markup it carries points at `address`, tries to set
// the global `__bmPwned` or to change the page's `--bm-sentinel`.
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
