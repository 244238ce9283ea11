// One CodeMirror editor as both text views use it: the basic setup, line
// wrapping, the language, and the dark scheme unless the interface is light.
import { oneDark } from '@codemirror/theme-one-dark';
import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { basicSetup } from 'codemirror';
import { lightShown } from '../../../theme/shown';

export interface EditorOptions {
  doc: string;
  language: Extension;
  readOnly: boolean;
  onChange?(text: () => string): void;
  autoFocus?: boolean;
}


export function createEditor(parent: HTMLElement, o: EditorOptions): EditorView {
  const extensions: Extension[] = [basicSetup, EditorView.lineWrapping, o.language];
  if (!lightShown()) extensions.push(oneDark);
  if (o.readOnly) extensions.push(EditorState.readOnly.of(true), EditorView.editable.of(false));
  if (o.onChange) {
    const changed = o.onChange;
    extensions.push(EditorView.updateListener.of((u) => {
      if (u.docChanged) changed(() => u.state.doc.toString());
    }));
  }
  const view = new EditorView({ parent, state: EditorState.create({ doc: o.doc, extensions }) });
  if (o.autoFocus) view.focus();
  return view;
}
