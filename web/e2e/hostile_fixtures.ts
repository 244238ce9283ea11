// Files made to attack the views, and a listener on 127.0.0.1 that stands for
// a host on the internet: every request that reaches it is recorded. Each
// attack names its own path on the listener, so a request tells which one got
// through. `/ok.png` is the one a file may ask for: a Markdown picture target.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import JSZip from 'jszip';
import { png } from './viewer_fixtures';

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
  return { base, asked, close: () => new Promise((done) => server.close(() => done())) };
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
