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
import { ViewerBody } from '../../viewers/registry';
import { dayKey, dayNoteName, ensureNote, noteFileName, noteList, noteTitle } from './notes';

export interface OpenNote {
  path: string;
  name: string;
  from: 'notes' | 'calendar';
}

export type NotesState = ReturnType<typeof useNotes>;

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

/** The open note in the Markdown view, saved a moment after each change. */
export function NoteEditor({ notes }: { notes: NotesState }) {
  const note = notes.open!;
  const [dirty, setDirty] = useState(false);
  return (
    <div className="sb-editor" data-note-path={note.path}>
      <div className="sb-editor-head">
        <button className="sb-icon-btn" title={note.from === 'calendar' ? t('달력으로', 'Back to calendar') : t('목록으로', 'Back to list')} onClick={notes.close}>
          ‹
        </button>
        <span className="sb-editor-name">{note.name}</span>
        {dirty && <span className="sb-unsaved" title={t('저장 중…', 'Saving…')}>●</span>}
      </div>
      <div className="sb-editor-body" onKeyDown={(e) => e.stopPropagation()}>
        <ViewerBody key={note.path} descriptor={{ kind: 'markdown', path: note.path, name: note.name }} autoSave onDirty={setDirty} />
      </div>
    </div>
  );
}
