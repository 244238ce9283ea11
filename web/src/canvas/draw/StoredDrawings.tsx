// The board's saved drawings, drawn in board coordinates inside the scene.
// A click on a stroke toggles the selection, a drag moves the drawing, the
// selected one has a corner handle that resizes it, a double click edits it.
import { useRef, useState } from 'react';
import { type CanvasDrawing, DRAG_THRESHOLD_PX, resizeDrawing, round2, strokeOutline } from '../model';

export interface StoredDrawingsProps {
  drawings: CanvasDrawing[];
  selectedId: string | null;
  /** The drawing being edited in drawing mode is hidden. */
  hiddenId: string | null;
  /** Screen pixels per board pixel: the board scale times the page's zoom. */
  pixelsPerUnit(): number;
  onToggle(id: string): void;
  onEdit(id: string): void;
  onMove(id: string, dx: number, dy: number): void;
  onResize(id: string, next: CanvasDrawing): void;
}

interface Press {
  id: string;
  kind: 'move' | 'resize';
  x: number;
  y: number;
  moved: boolean;
}

export function StoredDrawings(p: StoredDrawingsProps) {
  const press = useRef<Press | null>(null);
  const [shift, setShift] = useState<{ id: string; dx: number; dy: number; kind: Press['kind'] } | null>(null);

  const start = (e: React.PointerEvent, id: string, kind: Press['kind']) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
    press.current = { id, kind, x: e.clientX, y: e.clientY, moved: false };
  };
  const move = (e: React.PointerEvent) => {
    const at = press.current;
    if (!at) return;
    if (!at.moved && Math.abs(e.clientX - at.x) + Math.abs(e.clientY - at.y) < DRAG_THRESHOLD_PX) return;
    at.moved = true;
    const k = p.pixelsPerUnit() || 1;
    setShift({ id: at.id, kind: at.kind, dx: (e.clientX - at.x) / k, dy: (e.clientY - at.y) / k });
  };
  const end = () => {
    const at = press.current;
    press.current = null;
    const s = shift;
    setShift(null);
    if (!at) return;
    if (!at.moved) {
      if (at.kind === 'move') p.onToggle(at.id);
      return;
    }
    const d = p.drawings.find((x) => x.id === at.id);
    if (!d || !s) return;
    if (at.kind === 'move') p.onMove(at.id, round2(s.dx), round2(s.dy));
    else p.onResize(at.id, resizeDrawing(d, d.w + s.dx, d.h + s.dy));
  };

  return (
    <>
      {p.drawings.map((stored) => {
        if (stored.id === p.hiddenId) return null;
        const s = shift?.id === stored.id ? shift : null;
        const d = s?.kind === 'resize' ? resizeDrawing(stored, stored.w + s.dx, stored.h + s.dy) : stored;
        const x = d.x + (s?.kind === 'move' ? s.dx : 0);
        const y = d.y + (s?.kind === 'move' ? s.dy : 0);
        const selected = p.selectedId === d.id;
        return (
          <div key={d.id} className={`cv-drawing${selected ? ' selected' : ''}`} data-drawing={d.id}
            style={{ left: x, top: y, width: d.w, height: d.h }}>
            <svg width={d.w} height={d.h} overflow="visible">
              {d.strokes.map((st, i) => (
                <path key={i} d={strokeOutline(st.pts, st.size)} fill={st.color}
                  onPointerDown={(e) => start(e, d.id, 'move')} onPointerMove={move} onPointerUp={end} onPointerCancel={end}
                  onDoubleClick={(e) => {
                    e.stopPropagation();
                    p.onEdit(d.id);
                  }} />
              ))}
            </svg>
            {selected && (
              <div className="cv-drawing-handle" onPointerDown={(e) => start(e, d.id, 'resize')}
                onPointerMove={move} onPointerUp={end} onPointerCancel={end} />
            )}
          </div>
        );
      })}
    </>
  );
}
