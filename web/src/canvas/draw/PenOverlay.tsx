// Drawing mode: a transparent layer over the board takes the pointer; each
// press draws one stroke in the pen's colour and size, with the pressure of
// a pen or finger, in board coordinates.
import { useRef, useState } from 'react';
import { type Viewport, type WorkingStroke, farEnough, pointerPressure, strokeOutline } from '../model';

export interface PenOverlayProps {
  strokes: WorkingStroke[];
  color: string;
  size: number;
  view(): Viewport;
  zoomFactor(): number;
  onStroke(stroke: WorkingStroke): void;
}

export function PenOverlay(p: PenOverlayProps) {
  const layer = useRef<HTMLDivElement>(null);
  const [current, setCurrent] = useState<WorkingStroke | null>(null);
  const drawing = useRef<WorkingStroke | null>(null);
  const v = p.view();

  const toBoard = (clientX: number, clientY: number) => {
    const rect = layer.current!.getBoundingClientRect();
    const zoom = p.zoomFactor() || 1;
    const view = p.view();
    return { x: ((clientX - rect.left) / zoom - view.ox) / view.scale, y: ((clientY - rect.top) / zoom - view.oy) / view.scale };
  };

  const add = (e: PointerEvent) => {
    const s = drawing.current;
    if (!s) return;
    const at = toBoard(e.clientX, e.clientY);
    if (!farEnough(s.pts, at.x, at.y, p.view().scale)) return;
    s.pts.push(at.x, at.y, pointerPressure(e.pointerType, e.pressure));
  };

  return (
    <div ref={layer} className="cv-pen-layer" tabIndex={-1}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        e.stopPropagation();
        e.currentTarget.setPointerCapture?.(e.pointerId);
        e.currentTarget.focus();
        const at = toBoard(e.clientX, e.clientY);
        drawing.current = { color: p.color, size: p.size, pts: [at.x, at.y, pointerPressure(e.pointerType, e.pressure)] };
        setCurrent({ ...drawing.current });
      }}
      onPointerMove={(e) => {
        if (!drawing.current) return;
        const samples = e.nativeEvent.getCoalescedEvents?.() ?? [];
        for (const s of samples.length > 0 ? samples : [e.nativeEvent]) add(s);
        setCurrent({ ...drawing.current, pts: [...drawing.current.pts] });
      }}
      onPointerUp={() => {
        const s = drawing.current;
        drawing.current = null;
        setCurrent(null);
        if (s) p.onStroke(s);
      }}
      onPointerCancel={() => {
        drawing.current = null;
        setCurrent(null);
      }}>
      <svg className="cv-pen-svg">
        <g transform={`translate(${v.ox} ${v.oy}) scale(${v.scale})`}>
          {[...p.strokes, ...(current ? [current] : [])].map((s, i) => (
            <path key={i} d={strokeOutline(s.pts, s.size)} fill={s.color} />
          ))}
        </g>
      </svg>
    </div>
  );
}
