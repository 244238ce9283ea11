// What the presentation reader makes of a package, and the small readers of
// its XML: units, colours and the package's parts and relationships.
import type JSZip from 'jszip';
import { hexDigits } from '../../../theme/plainColour';

export interface Run { text: string; sz?: number; b?: boolean; i?: boolean; u?: boolean; color?: string; font?: string }
export interface Para { runs: Run[]; level: number; align?: 'left' | 'center' | 'right' | 'justify'; bullet?: string }
export interface Cell { paras: Para[]; fill?: string; colSpan: number; rowSpan: number; merged: boolean }
export interface Table { widths: number[]; rows: { h: number; cells: Cell[] }[] }
export interface Item {
  x: number; y: number; w: number; h: number;
  rot?: number; fill?: string; line?: string; img?: string; note?: string;
  table?: Table; paras?: Para[]; anchor?: 't' | 'ctr' | 'b';
}
export interface Slide { w: number; h: number; bg?: string; bgImg?: string; items: Item[] }
export interface Presentation { slides: Slide[]; urls: string[] }

export const EMU_PER_PX = 9525;
export const REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

/** EMU as pixels; a missing or non-numeric value counts as 0. */
export function emu(value: string | null | undefined): number {
  const n = Number(value);
  return Number.isFinite(n) && value !== null && value !== undefined && value !== '' ? n / EMU_PER_PX : 0;
}

/** Hundredths of a point as pixels. */
export const sizePx = (hundredths: number) => (hundredths / 100) * (96 / 72);

/** The child elements of `el` with the qualified name `name`. */
export function kids(el: Element | null | undefined, name: string): Element[] {
  if (!el) return [];
  return Array.from(el.children).filter((c) => c.tagName === name);
}

export function kid(el: Element | null | undefined, name: string): Element | null {
  return kids(el, name)[0] ?? null;
}

/** The first element down a path of child names. */
export function path(el: Element | null | undefined, ...names: string[]): Element | null {
  let cur: Element | null | undefined = el;
  for (const n of names) cur = kid(cur, n);
  return cur ?? null;
}

/** The folder of a part: "ppt/slides/slide1.xml" → "ppt/slides". */
export function folderOf(part: string): string {
  const cut = part.lastIndexOf('/');
  return cut < 0 ? '' : part.slice(0, cut);
}

/** A relationship target resolved against the folder of its part. */
export function resolveTarget(folder: string, target: string): string {
  if (target.startsWith('/')) return target.slice(1);
  const out = folder.split('/').filter((s) => s !== '' && s !== '.');
  for (const seg of target.split('/')) {
    if (seg === '' || seg === '.') continue;
    if (seg === '..') out.pop();
    else out.push(seg);
  }
  return out.join('/');
}

export interface Rel { type: string; target: string }

/** The package's parts as XML, each read once; a missing or broken part is null. */
export class Package {
  private xml = new Map<string, Promise<Document | null>>();
  private rels = new Map<string, Promise<Map<string, Rel>>>();
  constructor(readonly zip: JSZip) {}

  part(name: string): Promise<Document | null> {
    const key = name.replace(/^\//, '');
    let found = this.xml.get(key);
    if (!found) {
      found = this.read(key);
      this.xml.set(key, found);
    }
    return found;
  }

  private async read(key: string): Promise<Document | null> {
    const entry = this.zip.file(key);
    if (!entry) return null;
    const doc = new DOMParser().parseFromString(await entry.async('string'), 'application/xml');
    return doc.getElementsByTagName('parsererror').length > 0 ? null : doc;
  }

  /** The relationships of a part: id → type and resolved target; external ones left out. */
  relsOf(part: string): Promise<Map<string, Rel>> {
    let found = this.rels.get(part);
    if (!found) {
      found = this.readRels(part);
      this.rels.set(part, found);
    }
    return found;
  }

  private async readRels(part: string): Promise<Map<string, Rel>> {
    const folder = folderOf(part);
    const name = part.slice(folder.length ? folder.length + 1 : 0);
    const doc = await this.part(`${folder ? `${folder}/` : ''}_rels/${name}.rels`);
    const out = new Map<string, Rel>();
    for (const r of Array.from(doc?.getElementsByTagName('Relationship') ?? [])) {
      if (r.getAttribute('TargetMode') === 'External') continue;
      const id = r.getAttribute('Id');
      const target = r.getAttribute('Target');
      if (id && target) out.set(id, { type: r.getAttribute('Type') ?? '', target: resolveTarget(folder, target) });
    }
    return out;
  }

  /** The first related part whose type ends with `kind` ("/slideLayout"). */
  async related(part: string, kind: string): Promise<string | null> {
    for (const rel of (await this.relsOf(part)).values()) if (rel.type.endsWith(kind)) return rel.target;
    return null;
  }
}

/** Theme colours by name and the master's colour map. */
export interface Colours { theme: Map<string, string>; map: Map<string, string> }

export function themeColours(theme: Document | null): Map<string, string> {
  const out = new Map<string, string>();
  const scheme = theme?.getElementsByTagName('a:clrScheme')[0];
  for (const c of Array.from(scheme?.children ?? [])) {
    const srgb = hexDigits(kid(c, 'a:srgbClr')?.getAttribute('val'));
    const sys = hexDigits(kid(c, 'a:sysClr')?.getAttribute('lastClr'));
    const value = srgb ?? sys;
    if (value) out.set(c.tagName.replace(/^a:/, ''), `#${value}`);
  }
  return out;
}

function withAlpha(hex: string, el: Element): string {
  const alpha = kid(el, 'a:alpha')?.getAttribute('val');
  const a = alpha === null || alpha === undefined ? 100_000 : Number(alpha);
  if (!(a < 100_000) || !/^#[0-9a-f]{6}$/i.test(hex)) return hex;
  const n = parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${(a / 100_000).toFixed(3)})`;
}

/** The hex value of a colour attribute as "#rrggbb", or undefined when it is anything but six hex digits. */
function hexOf(el: Element, attr: string): string | undefined {
  const digits = hexDigits(el.getAttribute(attr));
  return digits === undefined ? undefined : `#${digits}`;
}

/**
 * The CSS colour of a colour element (srgbClr, schemeClr, sysClr); undefined
 * for others and for values that are not six hex digits, so a file's colour
 * is never pasted into a style as it stands.
 */
export function colourOf(el: Element | null | undefined, colours: Colours): string | undefined {
  if (!el) return undefined;
  if (el.tagName === 'a:srgbClr' || el.tagName === 'a:sysClr') {
    const hex = hexOf(el, el.tagName === 'a:srgbClr' ? 'val' : 'lastClr');
    return hex === undefined ? undefined : withAlpha(hex, el);
  }
  if (el.tagName === 'a:schemeClr') {
    const name = el.getAttribute('val') ?? '';
    const mapped = colours.map.get(name) ?? name;
    const hex = colours.theme.get(mapped) ?? colours.theme.get(name);
    return hex ? withAlpha(hex, el) : undefined;
  }
  return undefined;
}

/** The colour of an element's `a:solidFill`. */
export function solidFill(el: Element | null | undefined, colours: Colours): string | undefined {
  const fill = kid(el, 'a:solidFill');
  return fill ? colourOf(fill.firstElementChild, colours) : undefined;
}
