// Markdown notes in the notes folder: the list, new notes, deleting to the
// Trash, and the editor that saves as the user types. The calendar shares
// the same folder state (its day notes are notes too).
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import type { FileEntry } from '../../api/records';
import { formatTime } from '../../api/format';
import { t } from '../../i18n/lang';
import { useServices } from '../services/context';
import { errorText } from '../services/toasts';
import { LossyNote, type TextForm, formOf, inForm } from '../../viewers/textForm';
import { dayKey, dayNoteName, ensureNote, noteFileName, noteList, noteTitle } from './notes';

export interface OpenNote {
  path: string;
  name: string;
  from: 'notes' | 'calendar';
}

export type NotesState = ReturnType<typeof useNotes>;

const SAVE_DELAY_MS = 500;
const EDIT_LIMIT = 4 * 1024 * 1024;

/** The notes folder, its files and the open note. */
export function useNotes(notesPath: string) {
  const { showToast, requestDialog } = useServices();
  const [dir, setDir] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [entries, setEntries] = useState<FileEntry[]>([]);
  const [open, setOpen] = useState<OpenNote | null>(null);
  const openRef = useRef(open);
  openRef.current = open;

  useEffect(() => {
    let live = true;
    setError(null);
    api.notesDir(notesPath.trim() || null).then(
      (d) => live && setDir(d),
      (e) => live && (setDir(null), setError(errorText(e))),
    );
    return () => {
      live = false;
    };
  }, [notesPath]);

  const refresh = useCallback(async () => {
    if (!dir) return;
    let list: FileEntry[] = [];
    try {
      list = await api.listDir(dir);
    } catch (e) {
      setError(errorText(e));
      return;
    }
    setEntries(list);
    const cur = openRef.current;
    if (cur && !list.some((e) => e.path === cur.path)) setOpen(null);
  }, [dir]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const report = (e: unknown) => showToast(errorText(e), 'error');

  /** Opens a note, creating it with its heading first when it is not there. */
  const openOrCreate = async (fileName: string, heading: string, from: OpenNote['from']) => {
    if (!dir) return;
    try {
      const { path } = await ensureNote(api, dir, fileName, heading);
      await refresh();
      setOpen({ path, name: noteTitle(fileName), from });
    } catch (e) {
      report(e);
    }
  };

  const newNote = () => requestDialog({
    kind: 'input', title: t('새 메모', 'New note'), value: t('메모', 'Note'), okLabel: t('만들기', 'Create'),
    onOk: (typed) => {
      const file = noteFileName(typed);
      void openOrCreate(file, noteTitle(file), 'notes');
    },
  });

  const openDay = (y: number, m: number, d: number) => void openOrCreate(dayNoteName(y, m, d), dayKey(y, m, d), 'calendar');

  const remove = (path: string, name: string) => requestDialog({
    kind: 'confirm', title: t('메모 삭제', 'Delete note'),
    message: t("'{name}'을(를) 휴지통으로 보낼까요?", "Move '{name}' to the Recycle Bin?", { name }),
    buttons: [
      { label: t('취소', 'Cancel'), action: () => undefined },
      {
        label: t('삭제', 'Delete'), danger: true, primary: true,
        action: () => void api.deleteItems([path], false).then(async () => {
          if (openRef.current?.path === path) setOpen(null);
          showToast(t('삭제됨', 'Deleted'), 'ok');
          await refresh();
        }, report),
      },
    ],
  });

  return {
    dir, error, entries, open, refresh, newNote, openDay, remove,
    openNote: (path: string, name: string, from: OpenNote['from']) => setOpen({ path, name, from }),
    close: () => {
      if (!openRef.current) return;
      setOpen(null);
      void refresh();
    },
  };
}

export function NotesList({ notes }: { notes: NotesState }) {
  if (notes.error) return <div className="sb-empty sb-error">{notes.error}</div>;
  const list = noteList(notes.entries);
  return (
    <div className="sb-notes">
      <button className="sb-wide-btn sb-note-new" onClick={notes.newNote}>
        ＋ {t('새 메모', 'New note')}
      </button>
      {list.length === 0 && <div className="sb-empty">{t('메모가 없습니다', 'No notes yet')}</div>}
      {list.map((e) => (
        <div key={e.path} className="sb-row sb-note" data-note={e.name} title={e.path} onClick={() => notes.openNote(e.path, noteTitle(e.name), 'notes')}>
          <span className="sb-note-name">{noteTitle(e.name)}</span>
          <span className="sb-dim">{formatTime(e.modified)}</span>
          <button
            className="sb-icon-btn"
            title={t('삭제', 'Delete')}
            onClick={(ev) => {
              ev.stopPropagation();
              notes.remove(e.path, noteTitle(e.name));
            }}
          >
            🗑
          </button>
        </div>
      ))}
    </div>
  );
}

/** The open note as text, saved a moment after each change. */
export function NoteEditor({ notes }: { notes: NotesState }) {
  const note = notes.open!;
  const { showToast } = useServices();
  const [text, setText] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [dirty, setDirty] = useState(false);
  const [encoding, setEncoding] = useState('utf-8');
  const [lossy, setLossy] = useState(false);
  const form = useRef<TextForm>({ encoding: 'utf-8', bom: false, eol: '\n' });
  const pending = useRef<{ timer: number; text: string } | null>(null);

  useEffect(() => {
    let live = true;
    setText(null);
    setProblem(null);
    api.readTextEnc(note.path, EDIT_LIMIT, encoding).then((r) => {
      if (!live) return;
      if (r.binary || r.truncated) {
        setProblem(t('이 메모는 여기서 편집할 수 없습니다', 'This note cannot be edited here'));
        return;
      }
      form.current = formOf(r, encoding);
      setLossy(!!r.lossy);
      setText(r.text);
    }, (e) => live && setProblem(errorText(e)));
    return () => {
      live = false;
    };
  }, [note.path, encoding]);

  // Written in the note's own encoding, mark and line endings.
  const save = useCallback((value: string) => {
    pending.current = null;
    const f = form.current;
    api.writeTextEnc(note.path, inForm(value, f), f.encoding)
      .then(() => setDirty(pending.current !== null), (e) => showToast(errorText(e), 'error'));
  }, [note.path]);

  // A change still waiting is written when the editor goes away.
  useEffect(() => () => {
    const p = pending.current;
    if (p) {
      clearTimeout(p.timer);
      save(p.text);
    }
  }, [save]);

  const change = (value: string) => {
    if (lossy) return;
    setText(value);
    setDirty(true);
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = { text: value, timer: window.setTimeout(() => save(value), SAVE_DELAY_MS) };
  };

  return (
    <div className="sb-editor" data-note-path={note.path}>
      <div className="sb-editor-head">
        <button className="sb-icon-btn" title={note.from === 'calendar' ? t('달력으로', 'Back to calendar') : t('목록으로', 'Back to list')} onClick={notes.close}>
          ‹
        </button>
        <span className="sb-editor-name">{note.name}</span>
        {dirty && <span className="sb-unsaved" title={t('저장 중…', 'Saving…')}>●</span>}
      </div>
      {problem ? (
        <div className="sb-empty sb-error">{problem}</div>
      ) : text === null ? null : (
        <>
          {lossy && <LossyNote encoding={encoding} onChoose={setEncoding} />}
          <textarea className="sb-editor-text" spellCheck={false} value={text} readOnly={lossy}
            onChange={(e) => change(e.target.value)} onKeyDown={(e) => e.stopPropagation()} />
        </>
      )}
    </div>
  );
}
