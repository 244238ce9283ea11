// A whole board painted into one PNG (the image conversion of a board): the
// same layout as the board view, drawn on a canvas of at most 8,000 pixels on
// its longer side.
import { type Placed, contentBox, layoutScene, strokesBox, argbToCss } from './purlayout';
import { noteLines, wrapLines } from './noteHtml';
import type { PurBoard, PurItem } from './purTypes';

const MAX_SIDE = 8000;
const NOTE_FONT = '16px sans-serif';
const NOTE_PAD = 4;
const LINE_HEIGHT = 20;

export const NO_CONTENT = '보드에 그릴 내용이 없습니다';
export const NO_CANVAS = '캔버스를 만들 수 없습니다';

interface NoteLayout { lines: string[]; w: number; h: number }

/** A note's lines and box: as wide as its widest line, or wrapped into its fixed size. */
export function layoutNote(item: PurItem, measure: (s: string) => number): NoteLayout {
  const lines = noteLines(item.text ?? '');
  if (item.fixed_size) {
    const [w, h] = item.fixed_size;
    return { lines: wrapLines(lines, Math.max(1, w - 2 * NOTE_PAD), measure), w, h };
  }
  const widest = Math.max(1, ...lines.map(measure));
  return { lines, w: widest + 2 * NOTE_PAD, h: lines.length * LINE_HEIGHT + 2 * NOTE_PAD };
}

/** The scale that keeps the longer side within 8,000 pixels, and the canvas size at that scale. */
export function flattenScale(w: number, h: number): { scale: number; width: number; height: number } {
  const scale = Math.min(1, MAX_SIDE / Math.max(w, h));
  return { scale, width: Math.max(1, Math.ceil(w * scale)), height: Math.max(1, Math.ceil(h * scale)) };
}

async function loadBitmaps(items: PurItem[], urlOf: (id: number) => string): Promise<Map<number, ImageBitmap>> {
  const out = new Map<number, ImageBitmap>();
  await Promise.all(items.filter((it) => it.kind === 'image' && it.has_image).map(async (it) => {
    try {
      const res = await fetch(urlOf(it.id));
      if (!res.ok) return;
      out.set(it.id, await createImageBitmap(await res.blob()));
    } catch {
      // A picture that cannot be read is left out; the rest of the board still draws.
    }
  }));
  return out;
}

function roundRect(ctx: CanvasRenderingContext2D, w: number, h: number, r: number) {
  ctx.beginPath();
  ctx.roundRect(0, 0, w, h, r);
}

function drawItem(ctx: CanvasRenderingContext2D, p: Placed, bitmaps: Map<number, ImageBitmap>, notes: Map<number, NoteLayout>) {
  const { item, w, h } = p;
  const bitmap = bitmaps.get(item.id);
  if (item.kind === 'group') {
    if (!item.background_color) return;
    ctx.fillStyle = argbToCss(item.background_color)!;
    roundRect(ctx, w, h, 6);
    ctx.fill();
  } else if (item.kind === 'image' && bitmap && item.crop) {
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    ctx.drawImage(bitmap, item.crop.ox, item.crop.oy, item.width ?? bitmap.width, item.height ?? bitmap.height);
  } else if (item.kind === 'image' && bitmap) {
    ctx.drawImage(bitmap, 0, 0, w, h);
  } else if (item.kind === 'image' && w > 0 && h > 0) {
    ctx.fillStyle = '#2a2a2a';
    ctx.fillRect(0, 0, w, h);
    ctx.strokeStyle = '#555555';
    ctx.lineWidth = 1;
    ctx.strokeRect(0.5, 0.5, w - 1, h - 1);
  } else if (item.kind === 'drawing' && item.strokes?.length) {
    const box = strokesBox(item.strokes);
    ctx.translate(-box.x, -box.y);
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    for (const s of item.strokes) {
      ctx.strokeStyle = argbToCss(s.color)!;
      ctx.lineWidth = s.width;
      ctx.stroke(new Path2D(s.d));
    }
  } else if (item.kind === 'note' && notes.has(item.id)) {
    if (item.background_color) {
      ctx.fillStyle = argbToCss(item.background_color)!;
      roundRect(ctx, w, h, 2.4);
      ctx.fill();
    }
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    ctx.font = NOTE_FONT;
    ctx.textBaseline = 'top';
    ctx.fillStyle = argbToCss(item.text_color) ?? '#e3e3e3';
    notes.get(item.id)!.lines.forEach((line, i) => ctx.fillText(line, NOTE_PAD, NOTE_PAD + i * LINE_HEIGHT));
  }
}

/** Paints the board into one PNG, answered as base64 without a data-URL prefix. */
export async function flattenPurToPng(board: PurBoard, urlOf: (id: number) => string, opaque: boolean): Promise<string> {
  const bitmaps = await loadBitmaps(board.items, urlOf);
  const measureCanvas = document.createElement('canvas').getContext('2d');
  if (!measureCanvas) throw new Error(NO_CANVAS);
  measureCanvas.font = NOTE_FONT;
  const measure = (s: string) => measureCanvas.measureText(s).width;
  const notes = new Map<number, NoteLayout>();
  for (const it of board.items) if (it.kind === 'note' && it.text) notes.set(it.id, layoutNote(it, measure));

  const placed = layoutScene(board.items, (it) => {
    const bitmap = bitmaps.get(it.id);
    if (it.kind === 'image' && it.crop) return { w: it.crop.w, h: it.crop.h };
    if (it.kind === 'image' && bitmap) return { w: it.width ?? bitmap.width, h: it.height ?? bitmap.height };
    if (it.kind === 'image') return { w: it.width ?? 200, h: it.height ?? 150 };
    if (it.kind === 'drawing' && it.strokes?.length) return strokesBox(it.strokes);
    const note = notes.get(it.id);
    return note ? { w: note.w, h: note.h } : { w: 0, h: 0 };
  });
  const rect = board.scene_rect;
  const area = contentBox(placed) ?? (rect ? { x: rect[0], y: rect[1], w: rect[2], h: rect[3] } : null);
  if (!area) throw new Error(NO_CONTENT);

  const { scale, width, height } = flattenScale(area.w, area.h);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CANVAS);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  if (opaque) {
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, width, height);
  }
  for (const p of placed) {
    ctx.save();
    ctx.setTransform(scale, 0, 0, scale, -area.x * scale, -area.y * scale);
    ctx.transform(...p.mat);
    drawItem(ctx, p, bitmaps, notes);
    ctx.restore();
  }
  for (const b of bitmaps.values()) b.close();
  return canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '');
}
