// Connector geometry, shared by the board and the picture export: anchors at
// the midpoints of box sides, three styles, label points, an arrowhead at the
// `to` end. Path coordinates carry two decimals.
import { type Box, type EdgeStyle, type Point, type Side, round2 } from './types';

export const SIDE_DIRECTION: Record<Side, Point> = {
  top: { x: 0, y: -1 }, right: { x: 1, y: 0 }, bottom: { x: 0, y: 1 }, left: { x: -1, y: 0 },
};

const STEP_STUB = 24;

export function anchorOf(box: Box, side: Side): Point {
  switch (side) {
    case 'top': return { x: box.x + box.w / 2, y: box.y };
    case 'right': return { x: box.x + box.w, y: box.y + box.h / 2 };
    case 'bottom': return { x: box.x + box.w / 2, y: box.y + box.h };
    default: return { x: box.x, y: box.y + box.h / 2 };
  }
}

/** A connector's shape: a polyline (straight, step) or one cubic Bézier (curve). */
export type ConnectorShape =
  | { kind: 'line'; points: Point[] }
  | { kind: 'cubic'; p0: Point; c1: Point; c2: Point; p3: Point };

export interface ConnectorGeometry {
  shape: ConnectorShape;
  /** SVG path data, two decimals. */
  d: string;
  /** Where the label (and the delete button) sits. */
  mid: Point;
  /** The `to` anchor and its side, for the arrowhead. */
  end: Point;
  endSide: Side;
}

const along = (p: Point, side: Side, k: number): Point => ({ x: p.x + SIDE_DIRECTION[side].x * k, y: p.y + SIDE_DIRECTION[side].y * k });
const fmt = (p: Point): string => `${round2(p.x)} ${round2(p.y)}`;

/** The geometry from one anchor (with its side) to another. */
export function connectorBetween(p0: Point, fromSide: Side, p3: Point, toSide: Side, style: EdgeStyle): ConnectorGeometry {
  const base = { end: p3, endSide: toSide };
  if (style === 'straight') {
    return { ...base, shape: { kind: 'line', points: [p0, p3] }, d: `M${fmt(p0)} L${fmt(p3)}`, mid: { x: (p0.x + p3.x) / 2, y: (p0.y + p3.y) / 2 } };
  }
  if (style === 'step') {
    const s0 = along(p0, fromSide, STEP_STUB);
    const s1 = along(p3, toSide, STEP_STUB);
    const vertical = fromSide === 'top' || fromSide === 'bottom';
    const corner = vertical ? { x: s0.x, y: s1.y } : { x: s1.x, y: s0.y };
    const points = [p0, s0, corner, s1, p3];
    return { ...base, shape: { kind: 'line', points }, d: `M${points.map(fmt).join(' L')}`, mid: { x: (s0.x + s1.x) / 2, y: (s0.y + s1.y) / 2 } };
  }
  const k = Math.max(40, Math.min(Math.hypot(p3.x - p0.x, p3.y - p0.y) / 2, 250));
  const c1 = along(p0, fromSide, k);
  const c2 = along(p3, toSide, k);
  const mid = { x: (p0.x + 3 * c1.x + 3 * c2.x + p3.x) / 8, y: (p0.y + 3 * c1.y + 3 * c2.y + p3.y) / 8 };
  return { ...base, shape: { kind: 'cubic', p0, c1, c2, p3 }, d: `M${fmt(p0)} C${fmt(c1)} ${fmt(c2)} ${fmt(p3)}`, mid };
}

/** The geometry between two boxes. */
export function connectorPath(from: Box, fromSide: Side, to: Box, toSide: Side, style: EdgeStyle): ConnectorGeometry {
  return connectorBetween(anchorOf(from, fromSide), fromSide, anchorOf(to, toSide), toSide, style);
}

/** The arrowhead triangle: tip on the anchor, base 10 px outward, 5 px to each side. */
export function arrowHead(tip: Point, side: Side): [Point, Point, Point] {
  const dir = SIDE_DIRECTION[side];
  const base = { x: tip.x + dir.x * 10, y: tip.y + dir.y * 10 };
  const across = { x: -dir.y * 5, y: dir.x * 5 };
  return [tip, { x: base.x + across.x, y: base.y + across.y }, { x: base.x - across.x, y: base.y - across.y }];
}

/** The side of a box nearest to a point (the target side of a new connector). */
export function nearestSide(box: Box, p: Point): Side {
  const d: [Side, number][] = [
    ['top', Math.abs(p.y - box.y)], ['right', Math.abs(p.x - (box.x + box.w))],
    ['bottom', Math.abs(p.y - (box.y + box.h))], ['left', Math.abs(p.x - box.x)],
  ];
  return d.reduce((a, b) => (b[1] < a[1] ? b : a))[0];
}

/** The side facing a free pointer: along the dominant axis of the travel. */
export function facingSide(dx: number, dy: number): Side {
  if (Math.abs(dx) >= Math.abs(dy)) return dx >= 0 ? 'left' : 'right';
  return dy >= 0 ? 'top' : 'bottom';
}

/** The connector style setting: `curve` unless `straight` or `step`. */
export function edgeStyleOf(v: string | undefined): EdgeStyle {
  return v === 'straight' || v === 'step' ? v : 'curve';
}
