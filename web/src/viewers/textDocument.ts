// One text file open for editing: reading it in a chosen encoding, the dirty
// flag the host's unsaved-edits guard follows, and saving back in the form it
// was read in (encoding, BOM, line endings) through the back end's safe write.
import { type MutableRefObject, useEffect, useRef, useState } from 'react';
import { api } from '../api/api';
import { shownErrorText as errorText } from '../i18n/backendText';
import { type TextForm, formOf, inForm } from './textForm';

const SAVED_NOTE_MS = 1200;

export type TextDocState =
  | { at: 'loading' }
  | { at: 'failed'; text: string }
  | { at: 'ready'; text: string; editable: boolean; lossy: boolean; form: TextForm };

export interface TextDocument {
  state: TextDocState;
  ready: Extract<TextDocState, { at: 'ready' }> | null;
  editable: boolean;
  encoding: string;
  setEncoding(next: string): void;
  dirty: boolean;
  /** The live flag, for handlers that outlive a render. */
  dirtyRef: MutableRefObject<boolean>;
  setDirty(d: boolean): void;
  saved: boolean;
  saveError: string;
  /** The editor's text now; the editor replaces it once it is mounted. */
  current: MutableRefObject<() => string>;
  /** Always the latest save, for timers and key handlers. */
  saveRef: MutableRefObject<() => Promise<void>>;
}

/** `savesByItself`: the document saves without being asked (notes), so a save never follows a link out of its folder. */
export function useTextDocument(path: string, readLimit: number, onDirty?: (dirty: boolean) => void, savesByItself = false): TextDocument {
  const [encoding, setEncoding] = useState('utf-8');
  const [state, setState] = useState<TextDocState>({ at: 'loading' });
  const [dirty, setDirtyState] = useState(false);
  const [saved, setSaved] = useState(false);
  const [saveError, setSaveError] = useState('');
  const current = useRef<() => string>(() => '');
  const dirtyRef = useRef(false);

  function setDirty(d: boolean) {
    dirtyRef.current = d;
    setDirtyState(d);
    onDirty?.(d);
  }

  useEffect(() => {
    let live = true;
    setState({ at: 'loading' });
    api.readTextEnc(path, readLimit, encoding).then(
      (r) => live && setState({
        at: 'ready', text: r.text, editable: !r.truncated && !r.binary && !r.lossy, lossy: !!r.lossy, form: formOf(r, encoding),
      }),
      (e: unknown) => live && setState({ at: 'failed', text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [path, encoding, readLimit]);

  const ready = state.at === 'ready' ? state : null;
  const editable = ready?.editable ?? false;

  async function save(): Promise<void> {
    if (!ready || !editable || !dirtyRef.current) return;
    const sent = current.current();
    try {
      await api.writeTextEnc(path, inForm(sent, ready.form), ready.form.encoding, savesByItself);
      setSaveError('');
      // Keys typed while the save ran are not in the file yet.
      if (current.current() === sent) setDirty(false);
      setSaved(true);
      setTimeout(() => setSaved(false), SAVED_NOTE_MS);
    } catch (e) {
      setSaveError(errorText(e));
    }
  }
  const saveRef = useRef(save);
  saveRef.current = save;

  return { state, ready, editable, encoding, setEncoding, dirty, dirtyRef, setDirty, saved, saveError, current, saveRef };
}
