// The Markdown editor: GitHub Markdown, undo history, the default keys,
// wrapped lines on a transparent background, headings and marks coloured by
// the theme, and the live preview.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { EditorState, type Extension } from '@codemirror/state';
import { EditorView, drawSelection, keymap } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { livePreview } from './livePreview';

const look = EditorView.theme({
  '&': { background: 'transparent', color: 'var(--text)', height: '100%' },
  '.cm-content': { caretColor: 'var(--accent)', fontFamily: 'var(--font)', padding: '12px 16px' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--accent)' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection': { background: 'var(--cursor-bg) !important' },
  '.cm-scroller': { fontFamily: 'var(--font)', lineHeight: '1.6' },
  '.cm-md-h': { fontWeight: '650', color: 'var(--accent-2)' },
  '.cm-md-h1': { fontSize: '1.8em' }, '.cm-md-h2': { fontSize: '1.5em' }, '.cm-md-h3': { fontSize: '1.3em' },
  '.cm-md-h4': { fontSize: '1.15em' }, '.cm-md-h5': { fontSize: '1.05em' }, '.cm-md-h6': { fontSize: '1em' },
  '.cm-md-strong': { fontWeight: '700' },
  '.cm-md-em': { fontStyle: 'italic' },
  '.cm-md-strike': { textDecoration: 'line-through' },
  '.cm-md-code': { fontFamily: 'var(--mono)' },
  '.cm-md-link': { color: 'var(--accent)' },
  '.cm-md-quote': { borderLeft: '3px solid var(--border-strong)', paddingLeft: '10px', color: 'var(--dim)' },
  '.cm-md-picture': { maxWidth: '100%', verticalAlign: 'middle' },
  '.cm-md-picture-missing': { color: 'var(--dim)' },
  '.cm-md-task': { margin: '0 6px 0 0', verticalAlign: 'middle' },
  '.cm-md-rule': { border: 'none', borderTop: '1px solid var(--border-strong)', margin: '0.6em 0', display: 'inline-block', width: '100%' },
  '.cm-md-diagram': { padding: '6px 0' },
  '.cm-md-diagram-error': { color: 'var(--danger)', padding: '4px 0' },
});

const colours = HighlightStyle.define([
  { tag: tags.heading, fontWeight: '650', color: 'var(--accent-2)' },
  { tag: tags.strong, fontWeight: '700' },
  { tag: tags.emphasis, fontStyle: 'italic' },
  { tag: tags.strikethrough, textDecoration: 'line-through' },
  { tag: tags.link, color: 'var(--accent)' },
  { tag: [tags.url, tags.quote, tags.processingInstruction, tags.contentSeparator], color: 'var(--faint)' },
  { tag: tags.monospace, fontFamily: 'var(--mono)' },
  { tag: tags.list, color: 'var(--accent)' },
]);

export interface MarkdownEditorOptions {
  doc: string;
  folder: string | null;
  readOnly: boolean;
  onChange(text: () => string): void;
  onPaste(event: ClipboardEvent, view: EditorView): boolean;
}

export function createMarkdownEditor(parent: HTMLElement, o: MarkdownEditorOptions): EditorView {
  const extensions: Extension[] = [
    markdown({ base: markdownLanguage }),
    history(),
    drawSelection(),
    keymap.of([...defaultKeymap, ...historyKeymap]),
    EditorView.lineWrapping,
    look,
    syntaxHighlighting(colours),
    livePreview(o.folder),
    EditorView.updateListener.of((u) => {
      if (u.docChanged) o.onChange(() => u.state.doc.toString());
    }),
    EditorView.domEventHandlers({ paste: (e, view) => o.onPaste(e, view) }),
  ];
  if (o.readOnly) extensions.push(EditorState.readOnly.of(true), EditorView.editable.of(false));
  const view = new EditorView({ parent, state: EditorState.create({ doc: o.doc, extensions }) });
  view.focus();
  return view;
}
