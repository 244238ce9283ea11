// The live preview: away from the cursor, markup characters disappear and
// pictures, task boxes, rules and diagrams are drawn in place, while the text
// stays editable. Inline marks follow the visible part of the document;
// diagrams, which replace whole blocks, are kept in a state field.
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import { type EditorState, type Extension, type Range, StateEffect, StateField } from '@codemirror/state';
import { Decoration, type DecorationSet, EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import type { Drawn } from './diagrams';
import { isDiagram } from './diagrams';
import { editorPictureUrl } from './targets';
import { DiagramErrorWidget, DiagramWidget, PictureWidget, RuleWidget, TaskWidget } from './widgets';

const hidden = Decoration.replace({});

/** Whether a selection range (the bare cursor too) overlaps [from, to]. */
function touched(state: EditorState, from: number, to: number): boolean {
  return state.selection.ranges.some((r) => r.from <= to && r.to >= from);
}

function cursorOnLine(state: EditorState, pos: number): boolean {
  const line = state.doc.lineAt(pos).number;
  return state.selection.ranges.some((r) => state.doc.lineAt(r.head).number === line);
}

const children = (node: SyntaxNode, name: string) => {
  const out: SyntaxNode[] = [];
  for (let c = node.firstChild; c; c = c.nextSibling) if (c.name === name) out.push(c);
  return out;
};

/** A mark and the one blank after it. */
function markWithBlank(state: EditorState, from: number, to: number): Range<Decoration> {
  const end = state.doc.sliceString(to, to + 1) === ' ' ? to + 1 : to;
  return hidden.range(from, end);
}

const STYLED: Record<string, [string, string]> = {
  Emphasis: ['cm-md-em', 'EmphasisMark'],
  StrongEmphasis: ['cm-md-strong', 'EmphasisMark'],
  Strikethrough: ['cm-md-strike', 'StrikethroughMark'],
  InlineCode: ['cm-md-code', 'CodeMark'],
};

function inlineDecorations(view: EditorView, folder: string | null): DecorationSet {
  const { state } = view;
  const out: Range<Decoration>[] = [];
  for (const { from, to } of view.visibleRanges) {
    syntaxTree(state).iterate({
      from, to,
      enter: (ref) => {
        const node = ref.node;
        const name = node.name;
        const heading = /^ATXHeading(\d)$/.exec(name);
        if (heading) {
          out.push(Decoration.line({ class: `cm-md-h cm-md-h${heading[1]}` }).range(state.doc.lineAt(node.from).from));
          if (!touched(state, node.from, node.to)) {
            for (const m of children(node, 'HeaderMark')) if (m.from === node.from) out.push(markWithBlank(state, m.from, m.to));
          }
          return;
        }
        if (name === 'FencedCode' || name === 'CodeBlock') return false;
        const styled = STYLED[name];
        if (styled) {
          out.push(Decoration.mark({ class: styled[0] }).range(node.from, node.to));
          if (!touched(state, node.from, node.to)) for (const m of children(node, styled[1])) out.push(hidden.range(m.from, m.to));
          return;
        }
        if (name === 'Image') return picture(state, node, folder, out);
        if (name === 'Link') {
          out.push(Decoration.mark({ class: 'cm-md-link' }).range(node.from, node.to));
          const marks = children(node, 'LinkMark');
          if (!touched(state, node.from, node.to) && marks.length >= 2) {
            // "[" goes, and everything from "]" on: the address, the title, the parentheses.
            out.push(hidden.range(marks[0].from, marks[0].to));
            out.push(hidden.range(marks[1].from, node.to));
          }
          return false;
        }
        if (name === 'Blockquote') {
          for (let pos = node.from; pos <= node.to;) {
            const line = state.doc.lineAt(pos);
            out.push(Decoration.line({ class: 'cm-md-quote' }).range(line.from));
            pos = line.to + 1;
          }
          return;
        }
        if (name === 'QuoteMark') {
          if (!cursorOnLine(state, node.from)) out.push(markWithBlank(state, node.from, node.to));
          return;
        }
        if (name === 'Task') return task(state, node, out);
        if (name === 'HorizontalRule') {
          if (!touched(state, node.from, node.to)) out.push(Decoration.replace({ widget: new RuleWidget() }).range(node.from, node.to));
          return;
        }
        return;
      },
    });
  }
  // A plugin may not replace line breaks: a construct spread over lines keeps its marks.
  const oneLine = out.filter((r) => r.from === r.to || state.doc.lineAt(r.from).number === state.doc.lineAt(r.to).number);
  return Decoration.set(dedupe(oneLine), true);
}

/** Replacing ranges must not overlap: of overlapping ones the first stays. */
function dedupe(ranges: Range<Decoration>[]): Range<Decoration>[] {
  const replaces = (r: Range<Decoration>) => r.from !== r.to && !(r.value.spec as { class?: string }).class;
  const sorted = [...ranges].sort((a, b) => a.from - b.from || b.to - a.to);
  const out: Range<Decoration>[] = [];
  let replacedTo = -1;
  for (const r of sorted) {
    if (replaces(r)) {
      if (r.from < replacedTo) continue;
      replacedTo = r.to;
    }
    out.push(r);
  }
  return out;
}

function picture(state: EditorState, node: SyntaxNode, folder: string | null, out: Range<Decoration>[]): false {
  if (touched(state, node.from, node.to)) return false;
  const url = children(node, 'URL')[0];
  if (!url) return false;
  const resolved = editorPictureUrl(state.doc.sliceString(url.from, url.to), folder);
  if (!resolved) return false;
  const text = state.doc.sliceString(node.from, node.to);
  const alt = /^!\[([^\]]*)\]/.exec(text)?.[1] ?? '';
  out.push(Decoration.replace({ widget: new PictureWidget(resolved, alt || state.doc.sliceString(url.from, url.to)) }).range(node.from, node.to));
  return false;
}

function task(state: EditorState, node: SyntaxNode, out: Range<Decoration>[]): false {
  const marker = children(node, 'TaskMarker')[0];
  if (!marker || cursorOnLine(state, node.from)) return false;
  const item = node.parent;
  const listMark = item ? children(item, 'ListMark')[0] : undefined;
  if (listMark && listMark.to <= marker.from) out.push(hidden.range(listMark.from, marker.from));
  const checked = /\[[xX]\]/.test(state.doc.sliceString(marker.from, marker.to));
  out.push(Decoration.replace({ widget: new TaskWidget(checked, marker.from) }).range(marker.from, marker.to));
  return false;
}

function inlinePreview(folder: string | null): Extension {
  return ViewPlugin.fromClass(class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = inlineDecorations(view, folder);
    }
    update(u: ViewUpdate) {
      if (u.docChanged || u.viewportChanged || u.selectionSet || syntaxTree(u.startState) !== syntaxTree(u.state)) {
        this.decorations = inlineDecorations(u.view, folder);
      }
    }
  }, { decorations: (v) => v.decorations });
}

// ---- diagrams --------------------------------------------------------------------------------

const diagramSettled = StateEffect.define<null>();
/** Drawings already known, so a failure can show beside its code. */
const settled = new Map<string, Drawn>();

function diagramDecorations(state: EditorState, onSettled: (source: string, d: Drawn) => void): DecorationSet {
  const tree = ensureSyntaxTree(state, state.doc.length, 200) ?? syntaxTree(state);
  const out: Range<Decoration>[] = [];
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling) {
    if (node.name !== 'FencedCode') continue;
    const info = node.getChild('CodeInfo');
    if (!info || !isDiagram(state.doc.sliceString(info.from, info.to))) continue;
    const code = node.getChild('CodeText');
    const source = code ? state.doc.sliceString(code.from, code.to) : '';
    const first = state.doc.lineAt(node.from);
    const last = state.doc.lineAt(node.to);
    const known = settled.get(source);
    if (known && 'error' in known) {
      out.push(Decoration.widget({ widget: new DiagramErrorWidget(known.error), block: true, side: 1 }).range(last.to));
      continue;
    }
    if (touched(state, first.from, last.to)) continue;
    out.push(Decoration.replace({ widget: new DiagramWidget(source, onSettled), block: true }).range(first.from, last.to));
  }
  return Decoration.set(out, true);
}

function diagramField(): Extension {
  let view: EditorView | null = null;
  const onSettled = (source: string, d: Drawn) => {
    const fresh = !settled.has(source);
    settled.set(source, d);
    if (settled.size > 64) settled.delete(settled.keys().next().value!);
    if (fresh && 'error' in d) view?.dispatch({ effects: diagramSettled.of(null) });
  };
  const field = StateField.define<DecorationSet>({
    create: (state) => diagramDecorations(state, onSettled),
    update: (deco, tr) => (tr.docChanged || tr.selection || tr.effects.some((e) => e.is(diagramSettled))
      ? diagramDecorations(tr.state, onSettled)
      : deco),
    provide: (f) => EditorView.decorations.from(f),
  });
  const holder = ViewPlugin.define((v) => {
    view = v;
    return { destroy: () => { view = null; } };
  });
  return [field, holder];
}

/** The live preview of a document in `folder` (null: relative pictures stay as text). */
export function livePreview(folder: string | null): Extension {
  return [inlinePreview(folder), diagramField()];
}
