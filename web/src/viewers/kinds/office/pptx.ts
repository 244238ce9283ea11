// The presentation reader: slides of a PowerPoint package as boxes of text,
// pictures, tables and notes in pixels, with placeholders taking their boxes
// from the layout and the master, colours from the theme, and backgrounds.
import JSZip from 'jszip';
import {
  type Cell, type Colours, type Item, type Para, type Presentation, REL_NS, type Run, type Slide, type Table,
  Package, colourOf, emu, kid, kids, path, sizePx, solidFill, themeColours,
} from './pptxModel';

interface Box { x: number; y: number; w: number; h: number }
interface Transform { ox: number; oy: number; sx: number; sy: number }
const IDENTITY: Transform = { ox: 0, oy: 0, sx: 1, sy: 1 };

const PICTURE_TYPES: Record<string, string> = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', bmp: 'image/bmp', webp: 'image/webp',
  svg: 'image/svg+xml', tif: 'image/tiff', tiff: 'image/tiff',
};

const DEFAULT_SIZES: Record<string, number> = { title: 40, ctrTitle: 40, subTitle: 24, ftr: 12, sldNum: 12, dt: 12 };
const ALIGN: Record<string, Para['align']> = { l: 'left', ctr: 'center', r: 'right', just: 'justify', dist: 'justify' };

function boxOf(xfrm: Element | null): Box | null {
  if (!xfrm) return null;
  const off = kid(xfrm, 'a:off');
  const ext = kid(xfrm, 'a:ext');
  return { x: emu(off?.getAttribute('x')), y: emu(off?.getAttribute('y')), w: emu(ext?.getAttribute('cx')), h: emu(ext?.getAttribute('cy')) };
}

const applied = (b: Box, t: Transform): Box => ({ x: b.x * t.sx + t.ox, y: b.y * t.sy + t.oy, w: b.w * t.sx, h: b.h * t.sy });

/** Placeholder boxes of a layout or master by "type|idx", "type|" and "|idx". */
function placeholderBoxes(doc: Document | null): Map<string, Box> {
  const out = new Map<string, Box>();
  for (const sp of Array.from(doc?.getElementsByTagName('p:sp') ?? [])) {
    const ph = path(sp, 'p:nvSpPr', 'p:nvPr', 'p:ph');
    const box = boxOf(path(sp, 'p:spPr', 'a:xfrm'));
    if (!ph || !box) continue;
    const type = ph.getAttribute('type') ?? 'body';
    const idx = ph.getAttribute('idx') ?? '';
    if (!out.has(`${type}|${idx}`)) out.set(`${type}|${idx}`, box);
    if (!out.has(`${type}|`)) out.set(`${type}|`, box);
    if (idx !== '' && !out.has(`|${idx}`)) out.set(`|${idx}`, box);
  }
  return out;
}

function lookUp(boxes: Map<string, Box>, type: string, idx: string): Box | undefined {
  return boxes.get(`${type}|${idx}`) ?? boxes.get(`${type}|`) ?? (idx !== '' ? boxes.get(`|${idx}`) : undefined);
}

function runOf(el: Element, colours: Colours, defaultPt: number): Run | null {
  const text = kid(el, 'a:t')?.textContent ?? '';
  if (text === '') return null;
  const pr = kid(el, 'a:rPr');
  const sz = Number(pr?.getAttribute('sz'));
  const run: Run = { text, sz: sizePx(Number.isFinite(sz) && sz > 0 ? sz : defaultPt * 100) };
  if (pr?.getAttribute('b') === '1') run.b = true;
  if (pr?.getAttribute('i') === '1') run.i = true;
  const u = pr?.getAttribute('u');
  if (u !== null && u !== undefined && u !== 'none') run.u = true;
  const color = solidFill(pr, colours);
  if (color) run.color = color;
  const font = familyName(kid(pr, 'a:latin')?.getAttribute('typeface'));
  if (font) run.font = font;
  return run;
}

/** A typeface name as one quoted CSS family (names of fonts on this machine; nothing a file writes can load one). */
function familyName(typeface: string | null | undefined): string | undefined {
  const name = typeface?.replace(/[^\p{L}\p{N} _.-]/gu, '').trim();
  return name ? `"${name}"` : undefined;
}

export function paragraphs(body: Element | null, colours: Colours, defaultPt: number): Para[] {
  return kids(body, 'a:p').map((p) => {
    const pPr = kid(p, 'a:pPr');
    const runs: Run[] = [];
    for (const c of Array.from(p.children)) {
      if (c.tagName === 'a:br') runs.push({ text: '\n', sz: sizePx(defaultPt * 100) });
      else if (c.tagName === 'a:r' || c.tagName === 'a:fld') {
        const run = runOf(c, colours, defaultPt);
        if (run) runs.push(run);
      }
    }
    const para: Para = { runs, level: Number(pPr?.getAttribute('lvl') ?? 0) || 0 };
    const align = ALIGN[pPr?.getAttribute('algn') ?? ''];
    if (align) para.align = align;
    const bullet = kid(pPr, 'a:buChar')?.getAttribute('char') ?? (kid(pPr, 'a:buAutoNum') ? '•' : undefined);
    if (bullet) para.bullet = bullet;
    return para;
  });
}

const count = (v: string | null) => {
  const n = Number(v);
  return v !== null && Number.isFinite(n) && n >= 1 ? n : 1;
};

function tableOf(tbl: Element, colours: Colours): Table {
  const widths = kids(kid(tbl, 'a:tblGrid'), 'a:gridCol').map((c) => emu(c.getAttribute('w')));
  const rows = kids(tbl, 'a:tr').map((tr) => ({
    h: emu(tr.getAttribute('h')),
    cells: kids(tr, 'a:tc').map((tc): Cell => ({
      paras: paragraphs(kid(tc, 'a:txBody'), colours, 14),
      fill: solidFill(kid(tc, 'a:tcPr'), colours),
      colSpan: count(tc.getAttribute('gridSpan')),
      rowSpan: count(tc.getAttribute('rowSpan')),
      merged: tc.hasAttribute('hMerge') || tc.hasAttribute('vMerge'),
    })),
  }));
  return { widths, rows };
}

/** One slide's reading context: its parts, colours and the package. */
interface SlideContext {
  pkg: Package;
  part: string;
  colours: Colours;
  layoutBoxes: Map<string, Box>;
  masterBoxes: Map<string, Box>;
  pictures: Map<string, Promise<{ img?: string; note?: string }>>;
  urls: string[];
}

/** A picture of the package as an object URL (cached per package path), or the cannot-display note. */
function pictureOf(ctx: SlideContext, target: string): Promise<{ img?: string; note?: string }> {
  let found = ctx.pictures.get(target);
  if (!found) {
    found = (async () => {
      const entry = ctx.pkg.zip.file(target);
      if (!entry) return {};
      const ext = (target.split('.').pop() ?? '').toLowerCase();
      const type = PICTURE_TYPES[ext];
      if (!type) return { note: `image:${ext.toUpperCase()}` };
      const url = URL.createObjectURL(new Blob([await entry.async('arraybuffer')], { type }));
      ctx.urls.push(url);
      return { img: url };
    })();
    ctx.pictures.set(target, found);
  }
  return found;
}

async function blipOf(ctx: SlideContext, part: string, blip: Element | null): Promise<{ img?: string; note?: string }> {
  const id = blip?.getAttributeNS(REL_NS, 'embed') ?? blip?.getAttribute('r:embed');
  if (!id) return {};
  const rel = (await ctx.pkg.relsOf(part)).get(id);
  return rel ? pictureOf(ctx, rel.target) : {};
}

async function shape(ctx: SlideContext, sp: Element, t: Transform): Promise<Item | null> {
  const ph = path(sp, 'p:nvSpPr', 'p:nvPr', 'p:ph');
  const type = ph ? ph.getAttribute('type') ?? 'body' : '';
  const idx = ph?.getAttribute('idx') ?? '';
  const spPr = kid(sp, 'p:spPr');
  const xfrm = kid(spPr, 'a:xfrm');
  const own = boxOf(xfrm);
  const box = own ?? (ph ? lookUp(ctx.layoutBoxes, type, idx) ?? lookUp(ctx.masterBoxes, type, idx) : undefined);
  if (!box) return null;
  const body = kid(sp, 'p:txBody');
  const paras = body ? paragraphs(body, ctx.colours, DEFAULT_SIZES[type] ?? 18) : [];
  const hasText = paras.some((p) => p.runs.some((r) => r.text.trim() !== ''));
  const fill = solidFill(spPr, ctx.colours);
  const line = solidFill(kid(spPr, 'a:ln'), ctx.colours);
  const pic = await blipOf(ctx, ctx.part, path(spPr, 'a:blipFill', 'a:blip'));
  if (!hasText && !fill && !line && !pic.img && !pic.note) return null;
  const item: Item = { ...applied(box, t) };
  if (hasText) item.paras = paras;
  if (fill) item.fill = fill;
  if (line) item.line = line;
  Object.assign(item, pic);
  const rot = Number(xfrm?.getAttribute('rot') ?? 0) / 60_000;
  if (rot) item.rot = rot;
  const anchor = kid(body, 'a:bodyPr')?.getAttribute('anchor');
  if (anchor === 't' || anchor === 'ctr' || anchor === 'b') item.anchor = anchor;
  return item;
}

async function picture(ctx: SlideContext, pic: Element, t: Transform): Promise<Item | null> {
  const xfrm = path(pic, 'p:spPr', 'a:xfrm');
  const box = boxOf(xfrm);
  if (!box) return null;
  const item: Item = { ...applied(box, t), ...(await blipOf(ctx, ctx.part, path(pic, 'p:blipFill', 'a:blip'))) };
  const rot = Number(xfrm?.getAttribute('rot') ?? 0) / 60_000;
  if (rot) item.rot = rot;
  return item;
}

function frame(ctx: SlideContext, gf: Element, t: Transform): Item | null {
  const box = boxOf(kid(gf, 'p:xfrm'));
  if (!box) return null;
  const data = path(gf, 'a:graphic', 'a:graphicData');
  const tbl = kid(data, 'a:tbl');
  if (tbl) return { ...applied(box, t), table: tableOf(tbl, ctx.colours) };
  const uri = data?.getAttribute('uri') ?? '';
  return { ...applied(box, t), note: uri.includes('chart') ? 'chart' : uri.includes('diagram') ? 'diagram' : 'object' };
}

function groupTransform(grp: Element, t: Transform): Transform {
  const xfrm = path(grp, 'p:grpSpPr', 'a:xfrm');
  const get = (name: string, a: string) => emu(kid(xfrm, name)?.getAttribute(a));
  const scale = (ext: number, ch: number) => (ch === 0 ? 1 : ext / ch);
  const sx = scale(get('a:ext', 'cx'), get('a:chExt', 'cx'));
  const sy = scale(get('a:ext', 'cy'), get('a:chExt', 'cy'));
  const ox = get('a:off', 'x') - get('a:chOff', 'x') * sx;
  const oy = get('a:off', 'y') - get('a:chOff', 'y') * sy;
  return { ox: ox * t.sx + t.ox, oy: oy * t.sy + t.oy, sx: sx * t.sx, sy: sy * t.sy };
}

async function shapes(ctx: SlideContext, tree: Element | null, t: Transform): Promise<Item[]> {
  const out: Item[] = [];
  for (const el of Array.from(tree?.children ?? [])) {
    let item: Item | null = null;
    if (el.tagName === 'p:sp') item = await shape(ctx, el, t);
    else if (el.tagName === 'p:pic') item = await picture(ctx, el, t);
    else if (el.tagName === 'p:graphicFrame') item = frame(ctx, el, t);
    else if (el.tagName === 'p:grpSp') out.push(...(await shapes(ctx, el, groupTransform(el, t))));
    else if (el.tagName === 'p:cxnSp') {
      const box = boxOf(path(el, 'p:spPr', 'a:xfrm'));
      const line = solidFill(path(el, 'p:spPr', 'a:ln'), ctx.colours);
      if (box && line) item = { ...applied(box, t), line };
    }
    if (item) out.push(item);
  }
  return out;
}

/** The background of the first of slide, layout and master that has one. */
async function background(ctx: SlideContext, parts: (string | null)[]): Promise<{ bg?: string; bgImg?: string }> {
  for (const part of parts) {
    if (!part) continue;
    const bg = (await ctx.pkg.part(part))?.getElementsByTagName('p:bg')[0];
    if (!bg) continue;
    const pr = kid(bg, 'p:bgPr');
    const solid = solidFill(pr, ctx.colours);
    if (solid) return { bg: solid };
    const blip = path(pr, 'a:blipFill', 'a:blip');
    if (blip) {
      const pic = await blipOf(ctx, part, blip);
      if (pic.img) return { bgImg: pic.img };
    }
    const ref = kid(bg, 'p:bgRef');
    const c = colourOf(ref?.firstElementChild, ctx.colours);
    return c ? { bg: c } : {};
  }
  return {};
}

async function slideOf(pkg: Package, part: string, size: { w: number; h: number }, shared: Omit<SlideContext, 'pkg' | 'part' | 'colours' | 'layoutBoxes' | 'masterBoxes'>): Promise<Slide> {
  const layout = await pkg.related(part, '/slideLayout');
  const master = layout ? await pkg.related(layout, '/slideMaster') : null;
  const themePart = (master ? await pkg.related(master, '/theme') : null) ?? 'ppt/theme/theme1.xml';
  const masterDoc = master ? await pkg.part(master) : null;
  const clrMap = masterDoc?.getElementsByTagName('p:clrMap')[0];
  const colours: Colours = {
    theme: themeColours(await pkg.part(themePart)),
    map: new Map(Array.from(clrMap?.attributes ?? []).map((a) => [a.name, a.value])),
  };
  const ctx: SlideContext = {
    ...shared, pkg, part, colours,
    layoutBoxes: placeholderBoxes(layout ? await pkg.part(layout) : null),
    masterBoxes: placeholderBoxes(masterDoc),
  };
  const doc = await pkg.part(part);
  const items = await shapes(ctx, doc?.getElementsByTagName('p:spTree')[0] ?? null, IDENTITY);
  return { ...size, ...(await background(ctx, [part, layout, master])), items };
}

/** Reads a presentation; fails with the reader's message when it has no presentation or no slides. */
export async function parsePptx(bytes: ArrayBuffer | Uint8Array): Promise<Presentation> {
  const pkg = new Package(await JSZip.loadAsync(bytes));
  const pres = await pkg.part('ppt/presentation.xml');
  if (!pres) throw new Error('presentation.xml 을 읽을 수 없습니다');
  const sz = pres.getElementsByTagName('p:sldSz')[0];
  const w = emu(sz?.getAttribute('cx'));
  const h = emu(sz?.getAttribute('cy'));
  const size = w > 0 && h > 0 ? { w, h } : { w: 960, h: 540 };
  const rels = await pkg.relsOf('ppt/presentation.xml');
  const shared = { pictures: new Map<string, Promise<{ img?: string; note?: string }>>(), urls: [] as string[] };
  const slides: Slide[] = [];
  try {
    for (const id of Array.from(pres.getElementsByTagName('p:sldId'))) {
      const rid = id.getAttributeNS(REL_NS, 'id') ?? id.getAttribute('r:id');
      const rel = rid ? rels.get(rid) : undefined;
      if (rel) slides.push(await slideOf(pkg, rel.target, size, shared));
    }
  } catch (e) {
    for (const u of shared.urls) URL.revokeObjectURL(u);
    throw e;
  }
  if (slides.length === 0) throw new Error('슬라이드를 찾을 수 없습니다');
  return { slides, urls: shared.urls };
}
