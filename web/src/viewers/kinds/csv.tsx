// CSV and TSV files as an editable grid. The file is parsed in 12 ms slices
// so the page stays responsive; only the visible rows and columns are drawn;
// saving writes the same dialect in the chosen encoding.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { type Block, type Cell, type Selection, type Table, blockOf, columnCount, delimiterFor, serialise, setCell } from '../../formats/csv';
import { EncodingChoice, UNSAVED_RELOAD, askYesNo } from '../frame';
import type { ViewerProps } from '../registry';
import { LossyNote, withMark } from '../textForm';
import { useGridWindow } from './csv/gridWindow';
import { editorKey, gridKey } from './csv/keys';
import { useCsvFile } from './csv/load';
import { type Editing, gridMouse, gridTable } from './csv/table';
import { tableEdits } from './csv/tableEdits';

const SAVED_NOTE_MS = 1200;

const grouped = (n: number) => n.toLocaleString();

const START: Selection = { anchor: { r: 0, c: 0 }, focus: { r: 0, c: 0 } };

interface ToolbarProps {
  encoding: string;
  chooseEncoding(next: string): void;
  edits: ReturnType<typeof tableEdits>;
  readOnly: boolean;
  count: string;
  dirty: boolean;
  saved: boolean;
  save(): void;
}

function CsvToolbar({ encoding, chooseEncoding, edits, readOnly, count, dirty, saved, save }: ToolbarProps) {
  return (
    <div className="viewer-toolbar">
      <EncodingChoice value={encoding} onChange={chooseEncoding} />
      <button type="button" onClick={edits.copy}>{t('복사', 'Copy')}</button>
      <button type="button" disabled={readOnly} onClick={() => void edits.pasteClip()}>{t('붙여넣기', 'Paste')}</button>
      <button type="button" disabled={readOnly} data-testid="csv-add-row" onClick={edits.addRow}>{t('행 +', 'Row +')}</button>
      <button type="button" disabled={readOnly} onClick={edits.addCol}>{t('열 +', 'Col +')}</button>
      <button type="button" disabled={readOnly} onClick={edits.removeRows}>{t('행 −', 'Row −')}</button>
      <button type="button" disabled={readOnly} onClick={edits.removeCols}>{t('열 −', 'Col −')}</button>
      <span className="spacer" />
      <span className="viewer-note" data-testid="csv-count">{count}</span>
      {dirty && <span data-testid="csv-dirty">●</span>}
      {saved && <span className="viewer-note" data-testid="csv-saved">{t('저장됨', 'Saved')}</span>}
      <button type="button" data-testid="csv-save" disabled={readOnly || !dirty} onClick={save}>{t('저장 (Ctrl+S)', 'Save (Ctrl+S)')}</button>
    </div>
  );
}

/** The unsaved mark of the grid and the short "saved" note after a save. */
function useSaveMarks(editing: Editing | null, onDirty: ViewerProps<'csv'>['onDirty']) {
  const [dirty, setDirtyState] = useState(false);
  const [saved, setSaved] = useState(false);
  const setDirty = useCallback((d: boolean) => setDirtyState(d), []);
  // An open cell edit that changed its cell is unsaved too.
  const editPending = editing !== null && editing.text !== editing.was;
  useEffect(() => onDirty?.(dirty || editPending), [dirty, editPending]); // eslint-disable-line react-hooks/exhaustive-deps
  const noteSaved = () => {
    setSaved(true);
    setTimeout(() => setSaved(false), SAVED_NOTE_MS);
  };
  return { dirty, setDirty, saved, noteSaved };
}

export default function CsvViewer({ descriptor, onDirty }: ViewerProps<'csv'>) {
  const { path, name } = descriptor;
  const delim = delimiterFor(name);
  const [encoding, setEncoding] = useState('utf-8');
  const [sel, setSel] = useState<Selection>(START);
  const [editing, setEditing] = useState<Editing | null>(null);
  const closedEdit = useRef<Editing | null>(null);
  const grid = useRef<HTMLDivElement>(null);
  const header = useRef<HTMLTableRowElement>(null);
  const dragging = useRef(false);
  const latest = useRef<Table | null>(null);
  const { dirty, setDirty, saved, noteSaved } = useSaveMarks(editing, onDirty);
  const file = useCsvFile(path, delim, encoding, {
    started: () => setEditing(null),
    loaded: () => {
      setSel(START);
      grid.current?.scrollTo?.(0, 0);
    },
  });
  const { table, setTable, cols, setCols, editable } = file;
  latest.current = table;
  const win = useGridWindow({ grid, header, table, cols, path, encoding });
  const { rowCount, firstRow, lastRow, firstCol, lastCol } = win;

  const update = (next: Table) => {
    latest.current = next;
    setTable(next);
    setCols((c) => Math.max(c, columnCount(next)));
    setDirty(true);
  };

  function commit(e: Editing | null = editing, move?: Cell): Table | null {
    // The editor's blur after a commit or a cancel must not commit it again.
    if (!e || !table || closedEdit.current === e) return null;
    closedEdit.current = e;
    setEditing(null);
    const next = e.text === e.was ? table : setCell(table, e.r, e.c, e.text);
    if (next !== table) update(next);
    if (move) select(move, false);
    grid.current?.focus();
    return next;
  }

  // A cell editor scrolled out of the drawn range commits by itself.
  useEffect(() => {
    if (editing && (editing.r !== 0 && (editing.r < firstRow || editing.r > lastRow) || editing.c < firstCol || editing.c > lastCol)) commit();
  }); // eslint-disable-line react-hooks/exhaustive-deps

  function startEdit(text?: string) {
    if (!editable || !table) return;
    const { r, c } = sel.focus;
    const was = table[r]?.[c] ?? '';
    setEditing({ r, c, text: text ?? was, was });
  }

  function select(cell: Cell, extend: boolean) {
    const r = Math.max(0, Math.min(rowCount - 1, cell.r));
    const c = Math.max(0, Math.min(cols - 1, cell.c));
    setSel((s) => ({ anchor: extend ? s.anchor : { r, c }, focus: { r, c } }));
    win.scrollIntoView(r, c);
  }

  async function save(sent: Table | null = table, changed = dirty) {
    if (!editable || !changed || !sent) return;
    const f = file.form.current;
    try {
      const text = serialise(sent, delim, f.eol) + (file.endsWithBreak.current ? f.eol : '');
      await api.writeTextEnc(path, withMark(text, f), f.encoding);
      file.setMessage('');
      // Edits made while the save ran are not in the file yet.
      if (latest.current === sent) setDirty(false);
      noteSaved();
    } catch (e) {
      file.setMessage(errorText(e));
    }
  }

  // A re-read replaces the table: unsaved edits are given up only when the user agrees.
  function chooseEncoding(next: string) {
    if (dirty) {
      if (!askYesNo(UNSAVED_RELOAD())) return;
      setDirty(false);
    }
    setEncoding(next);
  }

  const block: Block = blockOf(sel);
  const edits = tableEdits({ table, editable, cols, block, sel, update, setTable, setDirty, setCols, setSel });

  const onGridKey = (e: React.KeyboardEvent) => {
    if (editing || !table) return;
    gridKey(e, {
      focus: sel.focus, rowCount, cols, visibleRows: win.visibleRows, editable,
      copy: edits.copy, paste: () => void edits.pasteClip(), save: () => void save(), clear: edits.clear, startEdit, select,
      selectAll: () => setSel({ anchor: { r: 0, c: 0 }, focus: { r: rowCount - 1, c: cols - 1 } }),
    });
  };

  const onEditorKey = (e: React.KeyboardEvent<HTMLTextAreaElement>) => {
    e.stopPropagation();
    if (!editing) return;
    editorKey(e, editing, {
      commitAndSave: () => {
        const next = commit(editing);
        void save(next, dirty || next !== table);
      },
      commit: (move) => commit(editing, move),
      setText: (text) => setEditing({ ...editing, text }),
      cancel: () => {
        closedEdit.current = editing;
        setEditing(null);
        grid.current?.focus();
      },
    });
  };

  const readOnly = !editable;
  const { loadingRows } = file;
  const count = loadingRows > 0 ? t('읽는 중… {n}행', 'Loading… {n} rows', { n: grouped(loadingRows) }) : table ? `${grouped(rowCount)} × ${cols}` : '';
  return (
    <>
      <CsvToolbar encoding={encoding} chooseEncoding={chooseEncoding} edits={edits} readOnly={readOnly} count={count} dirty={dirty} saved={saved}
        save={() => void save()} />
      {file.lossy && <LossyNote encoding={encoding} onChoose={chooseEncoding} />}
      {file.message && <div className="viewer-error" data-testid="csv-message">{file.message}</div>}
      {table && (
        <div ref={grid} className="csv-grid" tabIndex={0} data-testid="csv-grid" onScroll={win.measureView} onKeyDown={onGridKey}
          {...gridMouse({
            table, editable, editing, dragging, select, edit: setEditing, extendTo: (cell) => setSel((s) => ({ anchor: s.anchor, focus: cell })),
          })}>
          {gridTable({
            table, win, header, block, focus: sel.focus, editing,
            editor: { change: (text) => setEditing({ ...editing!, text }), key: onEditorKey, blur: () => commit() },
          })}
        </div>
      )}
    </>
  );
}
