// The live-preview Markdown editor: the text stays editable while markup away
// from the cursor is drawn as what it means. Saves on Ctrl+S, or a moment
// after each change in the auto-saving form the notes use. A pasted picture
// is saved beside the document and linked.
import type { EditorView } from '@codemirror/view';
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import { flushBeforeClose, guardWindowClose } from '../closeGuard';
import { useSettings } from '../../settings/store';
import { ctrlKey, onWindowKey } from '../frame';
import type { ViewerProps } from '../registry';
import '../markdown.css';
import { parentFolder } from '../routing';
import { useTextDocument } from '../textDocument';
import { LossyNote } from '../textForm';
import { createMarkdownEditor } from './markdown/editor';
import { PicturePrompt, type PendingPicture } from './markdown/PicturePrompt';
import { base64Of, pastedExtension, pastedPicture, proposedName } from './markdown/pictures';

export const MARKDOWN_READ = 8_388_608;
const AUTO_SAVE_MS = 700;

export default function MarkdownViewer({ descriptor, onDirty, autoSave = false }: ViewerProps<'markdown'>) {
  const { path } = descriptor;
  const folder = parentFolder(path);
  const settings = useSettings();
  const { state, ready, editable, encoding, setEncoding, dirty, dirtyRef, setDirty, saved, saveError, current, saveRef } = useTextDocument(path, MARKDOWN_READ, onDirty, autoSave);
  const [picture, setPicture] = useState<PendingPicture | null>(null);
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pasteExt = useRef(settings.pasteImageExt);
  pasteExt.current = settings.pasteImageExt;

  // A picture waiting to be named belongs to the text it was pasted into.
  useEffect(() => setPicture(null), [path, encoding]);

  const saving = useRef<Promise<void> | null>(null);
  function runSave(): Promise<void> {
    const run: Promise<void> = saveRef.current().catch(() => undefined).finally(() => {
      if (saving.current === run) saving.current = null;
    });
    saving.current = run;
    return run;
  }

  function scheduleSave() {
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      void runSave();
    }, AUTO_SAVE_MS);
  }

  /** Runs the waiting save now, or answers the one running; null when none waits or runs. */
  function saveWaiting(): Promise<void> | null {
    if (!timer.current) return saving.current;
    clearTimeout(timer.current);
    timer.current = null;
    return runSave();
  }

  // Leaving with a change still waiting saves it at once.
  useEffect(() => () => void saveWaiting(), [path]);

  // Closing the window (or the page going away) saves what waits first; a save that failed is asked about.
  useEffect(() => {
    if (!autoSave) return;
    const stopFlush = flushBeforeClose(saveWaiting);
    const stopGuard = guardWindowClose(() => dirtyRef.current && !timer.current && !saving.current);
    return () => {
      stopFlush();
      stopGuard();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoSave, path]);

  useEffect(() => {
    const parent = host.current;
    if (!ready || !parent) return;
    current.current = () => ready.text;
    const editor = createMarkdownEditor(parent, {
      doc: ready.text, folder, readOnly: !ready.editable,
      onChange: (text) => {
        current.current = text;
        setDirty(true);
        if (autoSave) scheduleSave();
      },
      onPaste: (e, v) => {
        if (!ready.editable) return false;
        const file = pastedPicture(e.clipboardData);
        if (!file) return false;
        e.preventDefault();
        const { from, to } = v.state.selection.main;
        const selected = v.state.sliceDoc(from, to);
        void base64Of(file).then((b64) => setPicture({
          b64, ext: pastedExtension(file.type, pasteExt.current), from, to, name: proposedName(selected, new Date()),
        }));
        return true;
      },
    });
    view.current = editor;
    return () => {
      view.current = null;
      editor.destroy();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready]);

  useEffect(() => onWindowKey((e) => {
    if (autoSave || !(ctrlKey(e) && (e.key === 's' || e.key === 'S'))) return;
    e.preventDefault();
    e.stopPropagation();
    void saveRef.current();
  }), [autoSave]);

  function chooseEncoding(next: string) {
    setDirty(false);
    setEncoding(next);
  }

  /** The link of a saved picture replaces what was selected when it was pasted. */
  function linkPicture(link: string) {
    const v = view.current;
    setPicture(null);
    if (!v || !picture) return;
    const end = v.state.doc.length;
    const from = Math.min(picture.from, end);
    const to = Math.min(picture.to, end);
    v.dispatch({ changes: { from, to, insert: link }, selection: { anchor: from + link.length } });
    v.focus();
  }

  const toolbar = picture && folder ? (
    <PicturePrompt picture={picture} folder={folder} onSaved={linkPicture} onCancel={() => {
      setPicture(null);
      view.current?.focus();
    }} />
  ) : (
    <div className="viewer-toolbar">
      <span className="spacer" />
      {ready && !editable && !ready.lossy && (
        <span className="viewer-note" data-testid="md-readonly">{t('읽기 전용 (8MB 초과)', 'Read-only (over 8MB)')}</span>
      )}
      {autoSave ? (
        <>
          {dirty && <span className="viewer-note" data-testid="md-saving">{t('저장 중…', 'Saving…')}</span>}
          {!dirty && saved && <span className="viewer-note" data-testid="md-saved">{t('저장됨', 'Saved')}</span>}
        </>
      ) : (
        <>
          {dirty && <span data-testid="md-dirty">●</span>}
          {saved && <span className="viewer-note" data-testid="md-saved">{t('저장됨', 'Saved')}</span>}
          <button type="button" data-testid="md-save" disabled={!editable || !dirty} onClick={() => void saveRef.current()}>
            {t('저장 (Ctrl+S)', 'Save (Ctrl+S)')}
          </button>
        </>
      )}
    </div>
  );

  return (
    <div className="md-view" data-testid="md-view">
      {toolbar}
      {ready?.lossy && <LossyNote encoding={encoding} onChoose={chooseEncoding} />}
      {saveError && <div className="viewer-error" data-testid="md-error">{saveError}</div>}
      {state.at === 'failed'
        ? <p className="error-note" data-testid="md-failed">{state.text}</p>
        : <div ref={host} className="viewer-editor md-editor" data-testid="md-editor" />}
    </div>
  );
}
