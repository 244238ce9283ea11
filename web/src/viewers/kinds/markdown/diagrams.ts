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

function loadRenderer(): Promise<Mermaid> {
  renderer ??= import('mermaid').then((m) => {
    m.default.initialize({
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

async function draw(source: string): Promise<Drawn> {
  const id = `bm-diagram-${++counter}`;
  try {
    const mermaid = await loadRenderer();
    const { svg } = await mermaid.render(id, source);
    return { svg: sanitizeSvg(svg) };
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
