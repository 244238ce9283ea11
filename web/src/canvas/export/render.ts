// Draws a picture scene on a 2-D canvas in the theme's colours and answers
// PNG data in base64 with its size.
import { extOf } from '../../paths';
import { fileUrl } from '../../api';
import { IMAGE_EXTS } from '../../viewers/extensions';
import { type Box, arrowHead, connectorPath, strokeOutline } from '../model';
import { type ExportBoard, type ExportCard, endpointBox } from './board';
import { PICTURE_MARGIN, type PictureScene, pictureSize } from './scene';
import { cutText, wrapText } from './text';

export interface Picture {
  b64: string;
  width: number;
  height: number;
}

interface Colours {
  bg: string;
  text: string;
  muted: string;
  accent: string;
}

export const NO_CONTEXT = ['2D 컨텍스트를 만들 수 없습니다', 'Cannot create a 2D context'] as const;
const SANS = 'system-ui, -apple-system, "Segoe UI", "Noto Sans KR", sans-serif';

function themeColours(boardEl: HTMLElement | null | undefined): Colours {
  const root = getComputedStyle(document.documentElement);
  const v = (name: string, fallback: string) => root.getPropertyValue(name).trim() || fallback;
  const boardBg = boardEl ? getComputedStyle(boardEl).backgroundColor : '';
  const transparent = !boardBg || boardBg === 'transparent' || /^rgba\(.*,\s*0\)$/.test(boardBg);
  return { bg: transparent ? v('--surface', '#ffffff') : boardBg, text: v('--text', '#222222'), muted: v('--surface-2', '#eeeeee'), accent: v('--accent', '#ffa178') };
}

function loadImage(path: string): Promise<HTMLImageElement | null> {
  return new Promise((done) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => done(img.naturalWidth > 0 ? img : null);
    img.onerror = () => done(null);
    img.src = fileUrl(path);
  });
}

async function loadImages(cards: ExportCard[]): Promise<Map<string, HTMLImageElement>> {
  const out = new Map<string, HTMLImageElement>();
  await Promise.all(cards.filter((c) => !c.isDir && IMAGE_EXTS.has(extOf(c.name))).map(async (c) => {
    const img = await loadImage(c.path);
    if (img) out.set(c.key, img);
  }));
  return out;
}

/** The scene as PNG; `NO_CONTEXT` (the page's text) when no 2-D context can be made. */
export async function renderPicture(scene: PictureScene, board: ExportBoard, noContext: string): Promise<Picture> {
  const images = await loadImages(scene.cards);
  try {
    return draw(scene, board, images, noContext);
  } catch (e) {
    // A picture the page may not read back (a tainted canvas) is left out, not the whole export.
    if (images.size > 0 && e instanceof DOMException && e.name === 'SecurityError') return draw(scene, board, new Map(), noContext);
    throw e;
  }
}

function draw(scene: PictureScene, board: ExportBoard, images: Map<string, HTMLImageElement>, noContext: string): Picture {
  const size = pictureSize(scene.box);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(noContext);
  const c = themeColours(board.boardEl);
  ctx.fillStyle = c.bg;
  ctx.fillRect(0, 0, size.width, size.height);
  ctx.scale(size.scale, size.scale);
  ctx.translate(PICTURE_MARGIN - scene.box.x, PICTURE_MARGIN - scene.box.y);
  for (const g of scene.groups) drawGroup(ctx, g, c);
  for (const e of scene.edges) drawEdge(ctx, board, e, c);
  for (const card of scene.cards) drawCard(ctx, card, images.get(card.key), c);
  for (const n of scene.notes) drawNote(ctx, n, c);
  for (const d of scene.draws) {
    for (const s of d.strokes) {
      ctx.fillStyle = s.color;
      ctx.fill(new Path2D(strokeOutline(s.pts, s.size, d.x, d.y)));
    }
  }
  const b64 = canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '');
  return { b64, width: size.width, height: size.height };
}

function roundRect(b: Box, r: number): Path2D {
  const p = new Path2D();
  p.roundRect(b.x, b.y, b.w, b.h, Math.min(r, b.w / 2, b.h / 2));
  return p;
}

function withAlpha(ctx: CanvasRenderingContext2D, alpha: number, f: () => void): void {
  ctx.save();
  ctx.globalAlpha = alpha;
  f();
  ctx.restore();
}

/** Outlines a path in a colour, width and opacity. */
function outline(ctx: CanvasRenderingContext2D, path: Path2D, colour: string, width: number, alpha = 1): void {
  withAlpha(ctx, alpha, () => {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.stroke(path);
  });
}

function drawGroup(ctx: CanvasRenderingContext2D, g: PictureScene['groups'][number], c: Colours): void {
  const colour = g.color ?? c.accent;
  const box = roundRect(g, 10);
  const header = Math.min(24, g.h);
  ctx.save();
  ctx.clip(box);
  withAlpha(ctx, 0.22, () => {
    ctx.fillStyle = colour;
    ctx.fillRect(g.x, g.y, g.w, header);
  });
  ctx.restore();
  outline(ctx, box, colour, 1.5);
  ctx.font = `600 13px ${SANS}`;
  ctx.fillStyle = c.text;
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  ctx.fillText(cutText(g.label, g.w - 16, (s) => ctx.measureText(s).width), g.x + 8, g.y + header / 2);
}

function drawEdge(ctx: CanvasRenderingContext2D, board: ExportBoard, e: PictureScene['edges'][number], c: Colours): void {
  const from = endpointBox(board, e.from);
  const to = endpointBox(board, e.to);
  if (!from || !to) return;
  const geo = connectorPath(from, e.fromSide, to, e.toSide, board.edgeStyle);
  withAlpha(ctx, 0.5, () => {
    ctx.strokeStyle = c.text;
    ctx.fillStyle = c.text;
    ctx.lineWidth = 2;
    ctx.stroke(new Path2D(geo.d));
    const [tip, b1, b2] = arrowHead(geo.end, geo.endSide);
    ctx.beginPath();
    ctx.moveTo(tip.x, tip.y);
    ctx.lineTo(b1.x, b1.y);
    ctx.lineTo(b2.x, b2.y);
    ctx.closePath();
    ctx.fill();
  });
  if (!e.label) return;
  ctx.font = `11px ${SANS}`;
  const label = cutText(e.label, 240, (s) => ctx.measureText(s).width);
  const w = ctx.measureText(label).width + 16;
  const pill = roundRect({ x: geo.mid.x - w / 2, y: geo.mid.y - 9, w, h: 18 }, 9);
  ctx.fillStyle = c.bg;
  ctx.fill(pill);
  outline(ctx, pill, c.text, 1, 0.25);
  ctx.fillStyle = c.text;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, geo.mid.x, geo.mid.y);
}

function nameStrip(ctx: CanvasRenderingContext2D, card: ExportCard, strip: number, c: Colours): void {
  const { x, y, w, h } = card.box;
  ctx.font = `12px ${SANS}`;
  ctx.fillStyle = c.text;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(cutText(card.name, w - 8, (s) => ctx.measureText(s).width), x + w / 2, y + h - strip / 2);
}

function drawCard(ctx: CanvasRenderingContext2D, card: ExportCard, img: HTMLImageElement | undefined, c: Colours): void {
  const { x, y, w, h } = card.box;
  if (img) {
    const strip = Math.min(18, h * 0.25);
    const ph = h - strip;
    const k = Math.min(w / img.naturalWidth, ph / img.naturalHeight);
    const iw = img.naturalWidth * k;
    const ih = img.naturalHeight * k;
    ctx.drawImage(img, x + (w - iw) / 2, y + (ph - ih) / 2, iw, ih);
    if (strip >= 6) nameStrip(ctx, card, strip, c);
    return;
  }
  const box = roundRect(card.box, 8);
  withAlpha(ctx, 0.5, () => {
    ctx.fillStyle = c.muted;
    ctx.fill(box);
  });
  outline(ctx, box, c.text, 1, 0.15);
  const strip = Math.min(18, h * 0.28);
  const ph = h - strip;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  withAlpha(ctx, 0.55, () => {
    ctx.font = `${Math.min(40, ph * 0.4)}px ${SANS}`;
    ctx.fillStyle = c.text;
    ctx.fillText(card.isDir ? '📁' : '📄', x + w / 2, y + ph * 0.42);
  });
  const ext = card.isDir ? '' : extOf(card.name).toUpperCase().slice(0, 5);
  if (ext) {
    withAlpha(ctx, 0.85, () => {
      ctx.font = `600 11px ${SANS}`;
      ctx.fillStyle = c.accent;
      ctx.fillText(ext, x + w / 2, y + ph * 0.78);
    });
  }
  nameStrip(ctx, card, strip, c);
}

function drawNote(ctx: CanvasRenderingContext2D, n: PictureScene['notes'][number], c: Colours): void {
  const colour = n.color ?? c.accent;
  const box = roundRect(n, 8);
  ctx.fillStyle = c.bg;
  ctx.fill(box);
  ctx.save();
  ctx.clip(box);
  ctx.fillStyle = colour;
  ctx.fillRect(n.x, n.y, n.w, 6);
  ctx.restore();
  outline(ctx, box, colour, 1.5);
  ctx.font = `13px ${SANS}`;
  ctx.fillStyle = c.text;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  const lines = wrapText(n.text, n.w - 16, (s) => ctx.measureText(s).width);
  lines.forEach((line, i) => {
    const baseline = n.y + 29 + i * 17;
    if (baseline <= n.y + n.h - 6) ctx.fillText(line, n.x + 8, baseline);
  });
}
