// Pieces of the folder miniature: one card (moved by a drag, resized by its
// corner), and the connectors and drawings drawn under the cards.
import { useEffect, useState } from 'react';
import { thumbCache } from '../../caches/thumbs';
import { IMAGE_EXTS, extOf } from '../../viewers/extensions';
import { type CanvasDocument, arrowHead, connectorPath, edgeStyleOf, strokeOutline } from '../model';
import type { MiniCard } from './miniature';

export interface Press {
  key: string;
  kind: 'move' | 'resize';
  sx: number;
  sy: number;
  cx: number;
  cy: number;
  moved: boolean;
}

interface CardProps {
  card: MiniCard;
  press: Press | null;
  perUnit: number;
  onPress(p: Press): void;
  onMove(x: number, y: number): void;
  onRelease(): void;
  onOpen(): void;
}

export function MiniCardView({ card, press, perUnit, onPress, onMove, onRelease, onOpen }: CardProps) {
  const { entry } = card;
  const isImage = !entry.isDir && IMAGE_EXTS.has(extOf(entry.name));
  const [src, setSrc] = useState<string | null>(null);
  const [ratio, setRatio] = useState<number | null>(null);
  useEffect(() => {
    if (!isImage) return;
    let live = true;
    void Promise.resolve(thumbCache.get(entry.path, extOf(entry.name), entry.size, entry.modified)).then((th) => live && setSrc(th.src));
    return () => {
      live = false;
    };
  }, [isImage, entry.path, entry.name, entry.size, entry.modified]);

  let { x, y, w, h } = card.box;
  // An image card sizes itself by its picture, as on the board, until it has a size of its own.
  if (ratio && !card.sized) {
    if (ratio >= 1) { w = 160; h = 160 / ratio + 18; } else { w = 160 * ratio; h = 178; }
  }
  if (press?.moved) {
    const dx = (press.cx - press.sx) / perUnit;
    const dy = (press.cy - press.sy) / perUnit;
    if (press.kind === 'move') { x += dx; y += dy; } else { w = Math.max(60, w + dx); h = Math.max(50, h + dy); }
  }
  const start = (e: React.PointerEvent, kind: Press['kind']) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
    onPress({ key: card.key, kind, sx: e.clientX, sy: e.clientY, cx: e.clientX, cy: e.clientY, moved: false });
  };
  const handlers = {
    onPointerMove: (e: React.PointerEvent) => onMove(e.clientX, e.clientY),
    onPointerUp: onRelease,
    onPointerCancel: onRelease,
  };
  return (
    <div className="cv-mini-card" data-name={entry.name} style={{ left: x, top: y, width: w, height: h }}
      onPointerDown={(e) => start(e, 'move')} {...handlers}
      onDoubleClick={(e) => { e.stopPropagation(); onOpen(); }}>
      <div className="pic">
        {isImage && src
          ? <img src={src} alt="" draggable={false} onLoad={(e) => setRatio(e.currentTarget.naturalWidth / Math.max(1, e.currentTarget.naturalHeight))} />
          : <span>{entry.isDir ? '📁' : '📄'}</span>}
      </div>
      <div className="name">{entry.name}</div>
      <div className="grip" onPointerDown={(e) => start(e, 'resize')} {...handlers} />
    </div>
  );
}

/** Connectors (with arrowheads, in the board's style) and drawings of the miniature. */
export function MiniEdges({ doc, cards }: { doc: CanvasDocument; cards: MiniCard[] }) {
  const style = edgeStyleOf(document.documentElement.dataset.canvasEdgeStyle);
  const boxOf = (ref: string) => {
    if (ref.startsWith('file:')) return cards.find((c) => c.key === ref.slice(5))?.box;
    const id = ref.slice(4);
    return doc.groups.find((g) => g.id === id) ?? doc.notes.find((n) => n.id === id);
  };
  return (
    <svg className="cv-mini-svg" width={1} height={1}>
      {doc.edges.map((e) => {
        const from = boxOf(e.from);
        const to = boxOf(e.to);
        if (!from || !to) return null;
        const geo = connectorPath(from, e.fromSide, to, e.toSide, style);
        const tri = arrowHead(geo.end, geo.endSide).map((p) => `${p.x},${p.y}`).join(' ');
        return (
          <g key={e.id} opacity={0.5}>
            <path d={geo.d} fill="none" stroke="var(--text)" strokeWidth={2} />
            <polygon points={tri} fill="var(--text)" />
          </g>
        );
      })}
      {doc.draws.flatMap((d) => d.strokes.map((s, i) => <path key={`${d.id}-${i}`} d={strokeOutline(s.pts, s.size, d.x, d.y)} fill={s.color} />))}
    </svg>
  );
}
