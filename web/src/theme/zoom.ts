// The interface zoom: the whole web view, or only the body area when the
// title bar and function-key bar stay at their size.

import { webview } from '../api/desktop';
import { readUiZoom } from '../settings/stored';

const BODY_ZOOM_STYLE = 'vq-body-zoom';

function setBodyZoom(factor: number, doc: Document): void {
  let el = doc.getElementById(BODY_ZOOM_STYLE);
  if (!el) {
    el = doc.createElement('style');
    el.id = BODY_ZOOM_STYLE;
    doc.head.appendChild(el);
  }
  el.textContent = factor === 1 ? '' : `.app-body { zoom: ${factor}; }`;
}

async function setPageZoom(factor: number, doc: Document): Promise<void> {
  try {
    await webview.setZoom(factor);
    doc.documentElement.style.removeProperty('zoom');
  } catch {
    doc.documentElement.style.setProperty('zoom', String(factor));
  }
}

export async function applyZoom(factor: number, fixedChrome: boolean, doc: Document = document): Promise<void> {
  if (fixedChrome) {
    await setPageZoom(1, doc);
    setBodyZoom(factor, doc);
  } else {
    setBodyZoom(1, doc);
    await setPageZoom(factor, doc);
  }
}

export function applyStoredZoom(fixedChrome: boolean): Promise<void> {
  return applyZoom(readUiZoom(), fixedChrome);
}
