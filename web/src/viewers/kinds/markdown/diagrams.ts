// Diagrams written as fenced `mermaid` blocks, drawn as SVG. The renderer
// loads only when a document holds a diagram; drawings and failures are kept
// by their source (the oldest dropped first) so that a live preview redrawn
// on every key press does not draw the same diagram again.
import { t } from '../../../i18n/lang';
import { sanitizeSvg } from '../../../sanitize';

export type Drawn = { svg: string } | { error: string };

const CACHE_LIMIT = 64;
const cache = new Map<string, Promise<Drawn>>();
let counter = 0;

type Mermaid = typeof import('mermaid').default;
let renderer: Promise<Mermaid> | null = null;

function themeFont(): string {
  const font = getComputedStyle(document.documentElement).getPropertyValue('--font').trim();
  return font || 'sans-serif';
}

function lightInterface(): boolean {
  return document.documentElement.getAttribute('data-theme') === 'light';
}

/** The settings a diagram's own directives may change; every other one is the page's. */
const FILE_SETTINGS = new Set(['theme', 'look']);

function loadRenderer(): Promise<Mermaid> {
  renderer ??= import('mermaid').then((m) => {
    // Fonts, theme variables and style text from a diagram would be pasted into its style sheet.
    const secure = Object.keys(m.default.mermaidAPI.defaultConfig).filter((k) => !FILE_SETTINGS.has(k));
    m.default.initialize({
      secure,
      startOnLoad: false,
      // Strict: no click handlers, links or scripts inside labels.
      securityLevel: 'strict',
      suppressErrorRendering: true,
      htmlLabels: false,
      flowchart: { htmlLabels: false },
      fontFamily: themeFont(),
      theme: lightInterface() ? 'default' : 'dark',
    });
    return m.default;
  }, (e: unknown) => {
    renderer = null;
    throw e;
  });
  return renderer;
}

/** Whether a fenced block's info string names a diagram. */
export function isDiagram(info: string | undefined): boolean {
  return (info ?? '').trim().split(/\s+/)[0]?.toLowerCase() === 'mermaid';
}

export const DIAGRAM_FAILED = () => t('다이어그램을 그리지 못했습니다', 'Could not draw the diagram');

function firstLine(e: unknown): string {
  const text = e instanceof Error ? e.message : String(e);
  return text.split('\n').map((l) => l.trim()).find((l) => l !== '') ?? '';
}

const EMBEDDED = /^\s*(data|blob):/i;
/** An empty picture that image shapes get in place of an address. */
const BLANK = 'data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==';

/**
 * While a diagram is drawn its pictures fetch nothing: image shapes name
 * addresses, and the renderer loads them (to measure) in the page itself.
 * Diagrams draw no external image, so any address becomes an empty picture.
 */
async function withoutOutsidePictures<T>(work: () => Promise<T>): Promise<T> {
  const PageImage = window.Image;
  const setAttribute = Element.prototype.setAttribute;
  const setAttributeNS = Element.prototype.setAttributeNS;
  // SVG pictures anywhere (the page draws none of its own this way), HTML ones within a drawing.
  const guarded = (el: Element) => el instanceof SVGImageElement || (el instanceof HTMLImageElement && el.closest('[id^="dbm-diagram-"]') !== null);
  const picture = (el: Element, name: string, value: string) =>
    guarded(el) && /(^|:)(href|src)$/i.test(name) && !EMBEDDED.test(value) ? BLANK : value;
  function GuardedImage(width?: number, height?: number): HTMLImageElement {
    const img = new PageImage(width, height);
    Object.defineProperty(img, 'src', {
      get: () => img.getAttribute('src') ?? '',
      set: (v: string) => setAttribute.call(img, 'src', EMBEDDED.test(String(v)) ? String(v) : BLANK),
    });
    return img;
  }
  window.Image = GuardedImage as unknown as typeof Image;
  Element.prototype.setAttribute = function (this: Element, name: string, value: string) {
    setAttribute.call(this, name, picture(this, name, String(value)));
  };
  Element.prototype.setAttributeNS = function (this: Element, ns: string | null, name: string, value: string) {
    setAttributeNS.call(this, ns, name, picture(this, name, String(value)));
  };
  try {
    return await work();
  } finally {
    window.Image = PageImage;
    Element.prototype.setAttribute = setAttribute;
    Element.prototype.setAttributeNS = setAttributeNS;
  }
}

async function draw(source: string): Promise<Drawn> {
  const id = `bm-diagram-${++counter}`;
  try {
    const mermaid = await loadRenderer();
    const { svg } = await withoutOutsidePictures(() => mermaid.render(id, source));
    // No links: a diagram's click targets would take the page away.
    return { svg: sanitizeSvg(svg, { links: false }) };
  } catch (e) {
    return { error: `${DIAGRAM_FAILED()}: ${firstLine(e)}` };
  } finally {
    // A failed drawing leaves its scratch element behind.
    document.getElementById(id)?.remove();
    document.getElementById(`d${id}`)?.remove();
  }
}

/** The diagram of a source, drawn once while it stays among the latest 64. */
export function drawDiagram(source: string): Promise<Drawn> {
  const known = cache.get(source);
  if (known) return known;
  const drawing = draw(source);
  cache.set(source, drawing);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return drawing;
}
