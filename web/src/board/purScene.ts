// The board view's scene as page elements: each item built in paint order,
// measured where the board gives no size, then placed with its drawing
// transform. Kept apart from React: the scene is a few hundred positioned
// elements that pan and zoom as one.
import { cleanNoteHtml } from './noteHtml';
import { type Box, type Placed, argbToCss, cssMatrix, layoutScene, paintOrder, sourceName, strokesBox, transformedBox } from './purlayout';
import type { PurBoard, PurItem } from './purTypes';
import { t } from '../i18n/lang';

const SVG_NS = 'http://www.w3.org/2000/svg';

export interface BuiltScene {
  /** Everything drawn, in paint order. */
  placed: Placed[];
  /** The transformed boxes of the drawn elements. */
  bounds: Box | null;
  images: number;
}

function box(tag: string, className: string): HTMLElement {
  const el = document.createElement(tag);
  el.className = className;
  return el;
}

function imageElement(item: PurItem, src: string): HTMLElement {
  const img = document.createElement('img');
  img.src = src;
  img.alt = '';
  img.draggable = false;
  if (item.width !== undefined) img.style.width = `${item.width}px`;
  if (item.height !== undefined) img.style.height = `${item.height}px`;
  if (!item.crop) {
    img.className = 'pur-item pur-image';
    return img;
  }
  const clip = box('div', 'pur-item pur-crop');
  clip.style.width = `${item.crop.w}px`;
  clip.style.height = `${item.crop.h}px`;
  img.style.position = 'absolute';
  img.style.left = `${item.crop.ox}px`;
  img.style.top = `${item.crop.oy}px`;
  clip.append(img);
  return clip;
}

function placeholder(item: PurItem): HTMLElement {
  const el = box('div', 'pur-item pur-missing');
  el.style.width = `${item.width ?? 200}px`;
  el.style.height = `${item.height ?? 150}px`;
  if (item.linked && item.source) {
    el.textContent = `⚠ ${sourceName(item.source)}`;
    el.title = `linked file missing:\n${item.source}`;
  } else {
    el.textContent = t('이미지를 표시할 수 없음', 'image unavailable');
  }
  return el;
}

function drawingElement(item: PurItem): Element {
  const strokes = item.strokes ?? [];
  const b = strokesBox(strokes);
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('class', 'pur-item pur-drawing');
  svg.setAttribute('width', String(b.w));
  svg.setAttribute('height', String(b.h));
  svg.setAttribute('viewBox', `${b.x} ${b.y} ${b.w} ${b.h}`);
  svg.style.overflow = 'visible';
  for (const s of strokes) {
    const path = document.createElementNS(SVG_NS, 'path');
    path.setAttribute('d', s.d);
    path.setAttribute('fill', 'none');
    path.setAttribute('stroke', argbToCss(s.color) ?? '#000');
    path.setAttribute('stroke-width', String(s.width));
    path.setAttribute('stroke-linecap', 'round');
    path.setAttribute('stroke-linejoin', 'round');
    svg.append(path);
  }
  return svg;
}

function noteElement(item: PurItem): HTMLElement {
  const note = cleanNoteHtml(item.text ?? '');
  const el = box('div', 'pur-item pur-note');
  el.setAttribute('style', note.style);
  el.innerHTML = note.html;
  if (item.fixed_size) {
    el.style.boxSizing = 'border-box';
    el.style.width = `${item.fixed_size[0]}px`;
    el.style.height = `${item.fixed_size[1]}px`;
    el.style.overflow = 'hidden';
  } else {
    el.style.width = 'max-content';
  }
  const bg = argbToCss(item.background_color);
  if (bg) el.style.background = bg;
  const fg = argbToCss(item.text_color);
  if (fg) el.style.color = fg;
  return el;
}

/** The element of one item that is not a group, with its size when known without measuring. */
function itemElement(item: PurItem, urlOf: (id: number) => string): { el: Element; size?: { w: number; h: number } } | null {
  if (item.kind === 'image' && item.has_image) {
    const el = imageElement(item, urlOf(item.id));
    if (item.crop) return { el, size: { w: item.crop.w, h: item.crop.h } };
    return { el, size: item.width !== undefined && item.height !== undefined ? { w: item.width, h: item.height } : undefined };
  }
  if (item.kind === 'image') return { el: placeholder(item), size: { w: item.width ?? 200, h: item.height ?? 150 } };
  if (item.kind === 'drawing' && item.strokes?.length) {
    const b = strokesBox(item.strokes);
    return { el: drawingElement(item), size: { w: b.w, h: b.h } };
  }
  if (item.kind === 'note' && item.text) {
    return { el: noteElement(item), size: item.fixed_size ? { w: item.fixed_size[0], h: item.fixed_size[1] } : undefined };
  }
  return null;
}

async function settled(el: Element): Promise<void> {
  const img = el instanceof HTMLImageElement ? el : null;
  if (img) await img.decode().catch(() => undefined);
}

function measure(el: Element): { w: number; h: number } {
  const r = el.getBoundingClientRect();
  return { w: r.width, h: r.height };
}

/** Builds the board into `host` (emptied first); `live` false stops the work midway. */
export async function buildScene(board: PurBoard, host: HTMLElement, urlOf: (id: number) => string, live: () => boolean): Promise<BuiltScene | null> {
  host.replaceChildren();
  const sizes = new Map<number, { w: number; h: number }>();
  const elements = new Map<number, Element>();
  let images = 0;
  const unmeasured: [PurItem, Element][] = [];
  for (const item of paintOrder(board.items)) {
    if (item.kind === 'group') continue;
    const made = itemElement(item, urlOf);
    if (!made) continue;
    if (item.kind === 'image' && item.has_image) images++;
    host.append(made.el);
    elements.set(item.id, made.el);
    if (made.size) sizes.set(item.id, made.size);
    else unmeasured.push([item, made.el]);
  }
  await Promise.all(unmeasured.map(([, el]) => settled(el)));
  if (!live()) return null;
  for (const [item, el] of unmeasured) sizes.set(item.id, measure(el));

  const placed = layoutScene(board.items, (it) => sizes.get(it.id) ?? { w: 0, h: 0 });
  const boxes: Box[] = [];
  placed.forEach((p, order) => {
    let el = elements.get(p.item.id);
    if (p.item.kind === 'group') {
      const group = box('div', 'pur-item pur-group');
      group.style.width = `${p.w}px`;
      group.style.height = `${p.h}px`;
      const bg = argbToCss(p.item.background_color);
      if (bg) group.style.background = bg;
      host.append(group);
      el = group;
    }
    if (!el) return;
    const style = (el as HTMLElement).style;
    style.transform = cssMatrix(p.mat);
    style.zIndex = String(order);
    boxes.push(transformedBox(p.mat, p.w, p.h));
  });
  const bounds = boxes.length === 0 ? null : boxes.reduce((a, b) => {
    const x = Math.min(a.x, b.x);
    const y = Math.min(a.y, b.y);
    return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
  });
  return { placed, bounds, images };
}
