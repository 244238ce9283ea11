// In a window being measured (a bench, or a back end that writes its trace):
// when the view mounted in the quick preview has drawn what it shows — a
// picture loaded, a 3D model ready, a frame or a media element with data —
// or that it had not within half a minute. A tracing back end gets the kind,
// the file's name and the time.
import { tracePageStep } from '../../shell/trace';

const GIVE_UP_MS = 30_000;
const POLL_MS = 25;

function measuring(): boolean {
  return typeof window !== 'undefined' && (window.__bmTrace === true || window.__bmMeasure === true);
}

/** True once the view under `root` shows its content. */
export function viewDrawn(root: Element): boolean {
  if (root.querySelector('[data-testid="viewer-failed"]')) return false;
  const model = root.querySelector('[data-testid="viewer-model"]');
  if (model) return model.hasAttribute('data-mode') && !!model.querySelector('canvas');
  const pictures = Array.from(root.querySelectorAll('img')) as HTMLImageElement[];
  if (pictures.some((img) => img.complete && img.naturalWidth > 0)) return true;
  const media = root.querySelector('video, audio') as HTMLMediaElement | null;
  return (!!media && media.readyState >= 2) || !!root.querySelector('iframe, canvas, .md-rendered, table');
}

/** Watches the view under `root`; answers the function that stops watching. */
export function watchViewDrawing(root: HTMLElement | null, kind: string, name: string): () => void {
  if (!root || !measuring()) return () => {};
  const started = performance.now();
  const timer = setInterval(() => {
    const drawn = viewDrawn(root);
    const failed = root.querySelector('[data-testid="viewer-failed"]')?.textContent ?? null;
    const ms = Math.round((performance.now() - started) * 10) / 10;
    if (!drawn && failed === null && ms < GIVE_UP_MS) return;
    clearInterval(timer);
    tracePageStep('page-timing', () => ({ quickview: { kind, name, drawn, ms, failed } }));
  }, POLL_MS);
  return () => clearInterval(timer);
}
