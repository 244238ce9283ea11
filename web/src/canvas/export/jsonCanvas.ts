// The board as a JSON Canvas document (the open format Obsidian reads):
// cards as file nodes, groups, notes as text nodes, and the connectors
// between them. Drawings have no place in the format.
import type { ExportBoard } from './board';

type Node = Record<string, string | number>;

const geometry = (b: { x: number; y: number; w: number; h: number }) =>
  ({ x: Math.round(b.x), y: Math.round(b.y), width: Math.round(b.w), height: Math.round(b.h) });

function withColour(node: Node, color: string | undefined): Node {
  if (color?.startsWith('#')) node.color = color;
  return node;
}

/** Null when the board has no node to export; else the document, tab-indented. */
export function toJsonCanvas(b: Pick<ExportBoard, 'cards' | 'groups' | 'notes' | 'edges'>): string | null {
  const nodes: Node[] = [];
  const refs = new Map<string, string>();
  for (const c of b.cards) {
    nodes.push({ id: c.key, type: 'file', file: c.name, ...geometry(c.box) });
    refs.set(`file:${c.key}`, c.key);
  }
  for (const g of b.groups) {
    const node: Node = { id: g.id, type: 'group', ...geometry(g) };
    if (g.label) node.label = g.label;
    nodes.push(withColour(node, g.color));
    refs.set(`obj:${g.id}`, g.id);
  }
  for (const n of b.notes) {
    nodes.push(withColour({ id: n.id, type: 'text', text: n.text, ...geometry(n) }, n.color));
    refs.set(`obj:${n.id}`, n.id);
  }
  if (nodes.length === 0) return null;
  const edges = b.edges.flatMap((e) => {
    const fromNode = refs.get(e.from);
    const toNode = refs.get(e.to);
    if (fromNode === undefined || toNode === undefined) return [];
    const edge: Node = { id: e.id, fromNode, fromSide: e.fromSide, toNode, toSide: e.toSide };
    if (e.label) edge.label = e.label;
    return [edge];
  });
  return JSON.stringify({ nodes, edges }, null, '\t');
}
