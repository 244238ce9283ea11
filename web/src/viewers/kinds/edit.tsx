// The plain-text editor of text, log and settings files: a choice of
// encoding, saving through the back end's safe write, and the unsaved-edits
// guard. Files over 8 MiB or with binary content open read-only.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { errorText } from '../../main/services/toasts';
import { EncodingChoice, UNSAVED_RELOAD, askYesNo, ctrlKey, onWindowKey } from '../frame';
import type { ViewerProps } from '../registry';
import { LossyNote, type TextForm, formOf, inForm } from '../textForm';
import { createEditor } from './codemirror/editor';
import { iniMode } from './codemirror/languages';

export const EDIT_READ = 8_388_608;
const SAVED_NOTE_MS = 1200;

type State =
  | { at: 'loading' }
  | { at: 'failed'; text: string }
  | { at: 'ready'; text: string; editable: boolean; lossy: boolean; form: TextForm };

export default function EditViewer({ descriptor, onDirty, autoFocus = true }: ViewerProps<'edit'> & { autoFocus?: boolean }) {
  const { path, lang } = descriptor;
  const [encoding, setEncoding] = useState('utf-8');
  const [state, setState] = useState<State>({ at: 'loading' });
  const [dirty, setDirtyState] = useState(false);
  const [saved, setSaved] = useState(false);
  const [saveError, setSaveError] = useState('');
  const host = useRef<HTMLDivElement>(null);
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
    api.readTextEnc(path, EDIT_READ, encoding).then(
      (r) => live && setState({
        at: 'ready', text: r.text, editable: !r.truncated && !r.binary && !r.lossy, lossy: !!r.lossy, form: formOf(r, encoding),
      }),
      (e: unknown) => live && setState({ at: 'failed', text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [path, encoding]);

  const ready = state.at === 'ready' ? state : null;
  const editable = ready?.editable ?? false;
  useEffect(() => {
    const parent = host.current;
    if (!ready || !parent) return;
    let live = true;
    let view: { destroy(): void } | null = null;
    current.current = () => ready.text;
    void (lang === 'ini' ? iniMode() : Promise.resolve([])).then((language) => {
      if (!live) return;
      view = createEditor(parent, {
        doc: ready.text, language, readOnly: !ready.editable, autoFocus,
        onChange: (text) => {
          current.current = text;
          setDirty(true);
        },
      });
    });
    return () => {
      live = false;
      view?.destroy();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, lang, autoFocus]);

  async function save() {
    if (!ready || !editable || !dirtyRef.current) return;
    const sent = current.current();
    try {
      await api.writeTextEnc(path, inForm(sent, ready.form), ready.form.encoding);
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
  useEffect(() => onWindowKey((e) => {
    if (ctrlKey(e) && (e.key === 's' || e.key === 'S')) {
      e.preventDefault();
      e.stopPropagation();
      void saveRef.current();
    }
  }), []);

  function chooseEncoding(next: string) {
    if (dirtyRef.current && !askYesNo(UNSAVED_RELOAD())) return;
    setDirty(false);
    setEncoding(next);
  }

  return (
    <>
      <div className="viewer-toolbar">
        <EncodingChoice value={encoding} onChange={chooseEncoding} />
        {ready?.form.bom && (
          <span className="viewer-note" data-testid="edit-bom" title={t('바이트 순서 표시(BOM)가 인코딩을 정합니다', 'The byte-order mark decides the encoding')}>
            {`BOM ${ready.form.encoding.toUpperCase()}`}
          </span>
        )}
        <span className="spacer" />
        {ready && !editable && !ready.lossy && (
          <span className="viewer-note" data-testid="edit-readonly">{t('읽기 전용 (8MB 초과 또는 바이너리)', 'Read-only (over 8MB or binary)')}</span>
        )}
        {dirty && <span data-testid="edit-dirty">●</span>}
        {saved && <span className="viewer-note" data-testid="edit-saved">{t('저장됨', 'Saved')}</span>}
        <button type="button" data-testid="edit-save" disabled={!editable || !dirty} onClick={() => void save()}>
          {t('저장 (Ctrl+S)', 'Save (Ctrl+S)')}
        </button>
      </div>
      {ready?.lossy && <LossyNote encoding={encoding} onChoose={chooseEncoding} />}
      {saveError && <div className="viewer-error" data-testid="edit-error">{saveError}</div>}
      {state.at === 'failed'
        ? <p className="error-note">{state.text}</p>
        : <div ref={host} className="viewer-editor" data-testid="edit-view" />}
    </>
  );
}
