// The plain-text editor of text, log and settings files: a choice of
// encoding, saving through the back end's safe write, and the unsaved-edits
// guard. Files over 8 MiB or with binary content open read-only.
import { useEffect, useRef } from 'react';
import { t } from '../../i18n/lang';
import { EncodingChoice, UNSAVED_RELOAD, askYesNo, ctrlKey, onWindowKey } from '../frame';
import type { ViewerProps } from '../registry';
import { useTextDocument } from '../textDocument';
import { LossyNote } from '../textForm';
import { createEditor } from './codemirror/editor';
import { iniMode } from '../../render/codeLanguages';

export const EDIT_READ = 8_388_608;

export default function EditViewer({ descriptor, onDirty, autoFocus = true }: ViewerProps<'edit'> & { autoFocus?: boolean }) {
  const { path, lang } = descriptor;
  const { state, ready, editable, encoding, setEncoding, dirty, dirtyRef, setDirty, saved, saveError, current, saveRef } = useTextDocument(path, EDIT_READ, onDirty);
  const host = useRef<HTMLDivElement>(null);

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
        <button type="button" data-testid="edit-save" disabled={!editable || !dirty} onClick={() => void saveRef.current()}>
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
