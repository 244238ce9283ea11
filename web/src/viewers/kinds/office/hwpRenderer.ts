// The HWP and HWPX renderer behind one small adapter: rhwp (@rhwp/core), a
// renderer compiled to WebAssembly that lays out both formats and draws each
// page as SVG. The module loads once per page; a failed load is forgotten so
// that the next document tries again.
import { sanitizeSvg } from '../../../sanitize';
import { cleanTree } from './loading';
export interface HwpPages {
  pageCount(): number;
  renderPageSvg(page: number): string;
  free(): void;
}

type Renderer = { open(bytes: Uint8Array): HwpPages };
let loading: Promise<Renderer> | null = null;

/** The renderer lays text out with the page's own font measurements. */
function provideTextMeasure(): void {
  const g = globalThis as unknown as { measureTextWidth?: (font: string, text: string) => number };
  if (g.measureTextWidth) return;
  let ctx: CanvasRenderingContext2D | null = null;
  let lastFont = '';
  g.measureTextWidth = (font, text) => {
    ctx ??= document.createElement('canvas').getContext('2d');
    if (!ctx) return text.length * 8;
    if (font !== lastFont) {
      ctx.font = font;
      lastFont = font;
    }
    return ctx.measureText(text).width;
  };
}

export function loadHwpRenderer(): Promise<Renderer> {
  loading ??= import('@rhwp/core').then(async (m) => {
    provideTextMeasure();
    await m.default();
    return { open: (bytes: Uint8Array) => new m.HwpDocument(bytes) };
  }).catch((e: unknown) => {
    loading = null;
    throw e;
  });
  return loading;
}

/** Every page of a document as SVG text; the document is released also on failure. */
export async function hwpPages(bytes: ArrayBuffer): Promise<string[]> {
  const renderer = await loadHwpRenderer();
  await new Promise((done) => requestAnimationFrame(() => done(null)));
  const doc = renderer.open(new Uint8Array(bytes));
  try {
    const pages: string[] = [];
    for (let i = 0; i < doc.pageCount(); i++) pages.push(doc.renderPageSvg(i));
    return pages;
  } finally {
    doc.free();
  }
}

/** A page's SVG made safe to show; a page that does not parse shows empty. */
export function cleanPage(svg: string): string {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  const root = doc.documentElement;
  if (doc.getElementsByTagName('parsererror').length > 0 || root.localName !== 'svg') return '';
  cleanTree(root);
  return sanitizeSvg(new XMLSerializer().serializeToString(root));
}
