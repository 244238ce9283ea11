// The connectors: one SVG over the scene with each connector's path, its
// arrowhead at the `to` end, its label pill, and for the selected one a
// delete button at its midpoint; plus the preview while a port is dragged.
import { memo } from 'react';
import { t } from '../../i18n/lang';
import { arrowHead, connectorBetween, connectorPath } from '../model/connectors';
import type { Box, CanvasEdge, EdgeStyle, Point, Side } from '../model/types';
import { LineEditor } from './Objects';

export interface EdgePreview { from: Point; fromSide: Side; to: Point; toSide: Side }

interface EdgesProps {
  edges: CanvasEdge[];
  boxOf(ref: string): Box | null;
  style: EdgeStyle;
  selected: string | null;
  editing: string | null;
  preview: EdgePreview | null;
  onLabel(id: string, text: string | null): void;
}

const points = (ps: Point[]) => ps.map((p) => `${p.x},${p.y}`).join(' ');

export const Edges = memo(function Edges(p: EdgesProps) {
  const drawn = [];
  const labels = [];
  for (const e of p.edges) {
    const a = p.boxOf(e.from);
    const b = p.boxOf(e.to);
    if (!a || !b) continue;
    const g = connectorPath(a, e.fromSide, b, e.toSide, p.style);
    const sel = e.id === p.selected;
    drawn.push(
      <g key={e.id} className={`cv-edge${sel ? ' sel' : ''}`}>
        <path className="cv-edge-hit" d={g.d} data-cv="edge" data-id={e.id} />
        <path className="cv-edge-line" d={g.d} />
        <polygon className="cv-edge-arrow" points={points(arrowHead(g.end, g.endSide))} />
      </g>,
    );
    const at = { left: g.mid.x, top: g.mid.y };
    if (e.id === p.editing) {
      labels.push(
        <div key={e.id} className="cv-edge-label editing" style={at}>
          <LineEditor value={e.label ?? ''} className="cv-label-edit" onDone={(text) => p.onLabel(e.id, text)} />
        </div>,
      );
    } else if (e.label) {
      labels.push(<div key={e.id} className="cv-edge-label" data-cv="edge" data-id={e.id} style={at}>{e.label}</div>);
    }
    if (sel && e.id !== p.editing) {
      labels.push(
        <button key={`${e.id}-x`} className="cv-edge-delete" data-cv="edge-delete" data-id={e.id} style={at}
          title={t('연결 끊기 (Delete)', 'Disconnect (Delete)')}>×</button>,
      );
    }
  }
  const pv = p.preview && connectorBetween(p.preview.from, p.preview.fromSide, p.preview.to, p.preview.toSide, p.style);
  return (
    <>
      <svg className="cv-edges" data-testid="cv-edges">
        {drawn}
        {pv && <path className="cv-edge-line cv-edge-preview" d={pv.d} />}
      </svg>
      {labels}
    </>
  );
});
