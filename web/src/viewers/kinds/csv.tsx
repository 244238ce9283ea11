// CSV and TSV files as an editable grid. The file is parsed in 12 ms slices
// so the page stays responsive; only the visible rows and columns are drawn;
// saving writes the same dialect in the chosen encoding.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import {
  type Block, type Cell, type Selection, type Table, blockOf, clearBlock, columnAt, columnCount, columnWidths, copyBlock,
  delimiterFor, deleteColumns, deleteRows, insertColumnAfter, insertRowAfter, newParse, parseSlice, paste, serialise, setCell,
} from '../../formats/csv';
import { EncodingChoice, UNSAVED_RELOAD, askYesNo, ctrlKey } from '../frame';
import type { ViewerProps } from '../registry';
import { LossyNote, type TextForm, formOf, withMark } from '../textForm';

export const CSV_READ = 8_388_608;
const SLICE_MS = 12;
const ROW_OVERSCAN = 6;
const COL_OVERSCAN = 2;
const DEFAULT_ROW = 23;
const SAVED_NOTE_MS = 1200;

const grouped = (n: number) => n.toLocaleString();
const yieldToPage = () => new Promise<void>((done) => setTimeout(done, 0));

function measurer(): (text: string) => number {
  const ctx = typeof document !== 'undefined' ? document.createElement('canvas').getContext('2d') : null;
  if (!ctx) return (s) => s.length * 7;
  ctx.font = '13px sans-serif';
  return (s) => ctx.measureText(s).width;
}

/** A text area puts the caret first when focused; typing goes on after what is there. */
function caretToEnd(el: HTMLTextAreaElement) {
  el.setSelectionRange(el.value.length, el.value.length);
}

interface Editing { r: number; c: number; text: string; was: string }
const START: Selection = { anchor: { r: 0, c: 0 }, focus: { r: 0, c: 0 } };

export default function CsvViewer({ descriptor, onDirty }: ViewerProps<'csv'>) {
  const { path, name } = descriptor;
  const delim = delimiterFor(name);
  const [encoding, setEncoding] = useState('utf-8');
  const [table, setTable] = useState<Table | null>(null);
  const [cols, setCols] = useState(1);
  const [editable, setEditable] = useState(false);
  const [lossy, setLossy] = useState(false);
  const form = useRef<TextForm>({ encoding: 'utf-8', bom: false, eol: '\r\n' });
  const latest = useRef<Table | null>(null);
  /** The file ended with a line break: the save ends with one too. */
  const endsWithBreak = useRef(true);
  const [dirty, setDirtyState] = useState(false);
  const [saved, setSaved] = useState(false);
  const [loadingRows, setLoadingRows] = useState(0);
  const [message, setMessage] = useState('');
  const [sel, setSel] = useState<Selection>(START);
  const [editing, setEditing] = useState<Editing | null>(null);
  const closedEdit = useRef<Editing | null>(null);
  const [view, setView] = useState({ top: 0, left: 0, height: 400, width: 800 });
  const [rowH, setRowH] = useState(DEFAULT_ROW);
  const grid = useRef<HTMLDivElement>(null);
  const header = useRef<HTMLTableRowElement>(null);
  const dragging = useRef(false);

  const setDirty = useCallback((d: boolean) => setDirtyState(d), []);
  // An open cell edit that changed its cell is unsaved too.
  const editPending = editing !== null && editing.text !== editing.was;
  useEffect(() => onDirty?.(dirty || editPending), [dirty, editPending]); // eslint-disable-line react-hooks/exhaustive-deps
  latest.current = table;

  // ---- loading ---------------------------------------------------------------------------
  useEffect(() => {
    let live = true;
    setTable(null);
    setMessage('');
    setEditing(null);
    setLoadingRows(0);
    setLossy(false);
    void (async () => {
      let r;
      try {
        r = await api.readTextEnc(path, CSV_READ, encoding);
      } catch (e) {
        if (live) setMessage(errorText(e));
        return;
      }
      if (!live) return;
      if (r.binary) {
        setMessage(t('바이너리 파일입니다.', 'Binary file.'));
        return;
      }
      const s = newParse();
      for (;;) {
        const start = performance.now();
        if (parseSlice(r.text, delim, s, () => performance.now() - start > SLICE_MS)) break;
        setLoadingRows(s.rows.length);
        await yieldToPage();
        if (!live) return;
      }
      setLoadingRows(0);
      setTable(s.rows);
      setCols(columnCount(s.rows));
      endsWithBreak.current = /[\r\n]$/.test(r.text);
      // A file of one line gets the table's default row ending.
      form.current = { ...formOf(r, encoding), ...(r.eol ? {} : { eol: '\r\n' as const }) };
      setLossy(!!r.lossy);
      setEditable(!r.truncated && !r.lossy);
      if (r.truncated) setMessage(t('일부만 표시 (8MB 초과 · 읽기 전용)', 'Partial (over 8MB · read-only)'));
      setSel(START);
      grid.current?.scrollTo?.(0, 0);
    })();
    return () => {
      live = false;
    };
  }, [path, encoding, delim]);

  // ---- layout ----------------------------------------------------------------------------
  const widths = useMemo(() => (table ? columnWidths(table, cols, measurer()) : []), [table === null, cols, path, encoding]); // eslint-disable-line react-hooks/exhaustive-deps
  const ends = useMemo(() => {
    const out: number[] = [];
    let x = 0;
    for (const w of widths) out.push((x += w));
    return out;
  }, [widths]);
  const rowCount = table?.length ?? 0;
  const numW = Math.max(38, String(rowCount).length * 8 + 16);

  const measureView = useCallback(() => {
    const el = grid.current;
    if (!el) return;
    const next = { top: el.scrollTop, left: el.scrollLeft, height: el.clientHeight, width: el.clientWidth };
    setView((v) => (v.top === next.top && v.left === next.left && v.height === next.height && v.width === next.width ? v : next));
  }, []);
  useLayoutEffect(() => {
    measureView();
    const h = header.current?.getBoundingClientRect().height ?? 0;
    if (h > 6 && Math.abs(h - rowH) > 0.5) setRowH(h);
  });
  useEffect(() => {
    const el = grid.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(measureView);
    ro.observe(el);
    return () => ro.disconnect();
  }, [measureView, table === null]); // eslint-disable-line react-hooks/exhaustive-deps

  const firstRow = Math.max(1, 1 + Math.floor(view.top / rowH) - ROW_OVERSCAN);
  const lastRow = Math.min(rowCount - 1, 1 + Math.ceil((view.top + view.height) / rowH) + ROW_OVERSCAN);
  const firstCol = widths.length ? Math.max(0, columnAt(ends, view.left) - COL_OVERSCAN) : 0;
  const lastCol = widths.length ? Math.min(cols - 1, columnAt(ends, view.left + Math.max(0, view.width - numW)) + COL_OVERSCAN) : -1;
  const visibleRows = Math.max(1, Math.floor((view.height - rowH) / rowH) - 1);

  // ---- editing -------------------------------------------------------------------------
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
    scrollIntoView(r, c);
  }

  function scrollIntoView(r: number, c: number) {
    const el = grid.current;
    if (!el) return;
    const y = r === 0 ? 0 : rowH + (r - 1) * rowH;
    if (r > 0 && y < el.scrollTop + rowH) el.scrollTop = y - rowH;
    else if (y + rowH > el.scrollTop + el.clientHeight) el.scrollTop = y + rowH - el.clientHeight;
    const x0 = c === 0 ? 0 : ends[c - 1];
    const x1 = ends[c];
    if (x0 < el.scrollLeft) el.scrollLeft = x0;
    else if (x1 + numW > el.scrollLeft + el.clientWidth) el.scrollLeft = x1 + numW - el.clientWidth;
  }

  async function save(sent: Table | null = table, changed = dirty) {
    if (!editable || !changed || !sent) return;
    const f = form.current;
    try {
      const text = serialise(sent, delim, f.eol) + (endsWithBreak.current ? f.eol : '');
      await api.writeTextEnc(path, withMark(text, f), f.encoding);
      setMessage('');
      // Edits made while the save ran are not in the file yet.
      if (latest.current === sent) setDirty(false);
      setSaved(true);
      setTimeout(() => setSaved(false), SAVED_NOTE_MS);
    } catch (e) {
      setMessage(errorText(e));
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
  const copy = () => table && void navigator.clipboard?.writeText(copyBlock(table, block)).catch(() => undefined);
  async function pasteClip() {
    if (!editable || !table) return;
    let clip: string;
    try {
      clip = await navigator.clipboard.readText();
    } catch {
      return;
    }
    update(paste(table, { r: block.top, c: block.left }, clip));
  }
  const addRow = () => table && update(insertRowAfter(table, block.bottom, cols));
  const addCol = () => {
    if (!table) return;
    update(insertColumnAfter(table, block.right));
    setCols((c) => c + 1);
  };
  const removeRows = () => {
    if (!table) return;
    update(deleteRows(table, block, cols));
    const up = block.bottom - block.top + 1;
    const r = Math.max(0, sel.focus.r - up);
    setSel({ anchor: { r, c: sel.focus.c }, focus: { r, c: sel.focus.c } });
  };
  const removeCols = () => {
    if (!table) return;
    const next = deleteColumns(table, block);
    setTable(next);
    setDirty(true);
    setCols((c) => Math.max(1, c - (block.right - block.left + 1)));
  };

  function key(e: React.KeyboardEvent) {
    if (editing || !table) return;
    const { r, c } = sel.focus;
    const ctrl = ctrlKey(e);
    const k = e.key;
    const done = () => {
      e.preventDefault();
      e.stopPropagation();
    };
    if (ctrl && (k === 'c' || k === 'C')) return done(), copy();
    if (ctrl && (k === 'v' || k === 'V')) return done(), void pasteClip();
    if (ctrl && (k === 's' || k === 'S')) return done(), void save();
    if (ctrl && (k === 'a' || k === 'A')) return done(), setSel({ anchor: { r: 0, c: 0 }, focus: { r: rowCount - 1, c: cols - 1 } });
    if (k === 'Delete' || k === 'Backspace') {
      done();
      if (editable) update(clearBlock(table, block));
      return;
    }
    if (k === 'Enter' || k === 'F2') return done(), startEdit();
    const moves: Record<string, Cell> = {
      ArrowUp: { r: r - 1, c }, ArrowDown: { r: r + 1, c }, ArrowLeft: { r, c: c - 1 }, ArrowRight: { r, c: c + 1 },
      PageUp: { r: r - visibleRows, c }, PageDown: { r: r + visibleRows, c },
      Home: { r: ctrl ? 0 : r, c: 0 }, End: { r: ctrl ? rowCount - 1 : r, c: cols - 1 },
    };
    if (k === 'Tab') return done(), select({ r, c: c + 1 }, false);
    if (moves[k]) return done(), select(moves[k], e.shiftKey);
    if (k.length === 1 && !ctrl && !e.altKey && editable) return done(), startEdit(k);
  }

  function editorKey(e: React.KeyboardEvent<HTMLTextAreaElement>) {
    e.stopPropagation();
    if (!editing) return;
    if (ctrlKey(e) && (e.key === 's' || e.key === 'S')) {
      // The open edit is part of what the user saves.
      e.preventDefault();
      const next = commit(editing);
      void save(next, dirty || next !== table);
    } else if (e.key === 'Enter' && (e.altKey || e.shiftKey)) {
      // A line break inside the cell.
      e.preventDefault();
      const el = e.currentTarget;
      const text = el.value.slice(0, el.selectionStart) + '\n' + el.value.slice(el.selectionEnd);
      const at = el.selectionStart + 1;
      setEditing({ ...editing, text });
      requestAnimationFrame(() => el.setSelectionRange(at, at));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      commit(editing, { r: editing.r + 1, c: editing.c });
    } else if (e.key === 'Tab') {
      e.preventDefault();
      commit(editing, { r: editing.r, c: editing.c + (e.shiftKey ? -1 : 1) });
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.nativeEvent.stopImmediatePropagation();
      closedEdit.current = editing;
      setEditing(null);
      grid.current?.focus();
    }
  }

  // ---- drawing ---------------------------------------------------------------------------
  const drawnCols: number[] = [];
  for (let c = firstCol; c <= lastCol; c++) drawnCols.push(c);
  const before = firstCol > 0 ? ends[firstCol - 1] : 0;
  const after = lastCol >= 0 ? ends[ends.length - 1] - ends[lastCol] : 0;

  function cellAt(target: EventTarget): Cell | null {
    const td = (target as HTMLElement).closest?.('td[data-c]') as HTMLElement | null;
    return td ? { r: Number(td.dataset.r), c: Number(td.dataset.c) } : null;
  }

  function drawRow(r: number) {
    const row = table![r];
    return (
      <tr key={r} ref={r === 0 ? header : undefined} className={r === 0 ? 'csv-head' : undefined} style={{ height: rowH }}>
        <th className="csv-num" style={{ width: numW }}>{r + 1}</th>
        {before > 0 && <td className="csv-spacer" style={{ width: before }} />}
        {drawnCols.map((c) => {
          const inBlock = r >= block.top && r <= block.bottom && c >= block.left && c <= block.right;
          const active = r === sel.focus.r && c === sel.focus.c;
          const isEditing = editing && editing.r === r && editing.c === c;
          return (
            <td key={c} data-r={r} data-c={c} style={{ width: widths[c], maxWidth: widths[c] }}
              className={`${inBlock ? 'sel' : ''}${active ? ' active' : ''}`}>
              {isEditing
                ? <textarea autoFocus className="csv-input" data-testid="csv-input" data-own-escape="" value={editing.text} rows={1}
                    onFocus={(e) => caretToEnd(e.currentTarget)}
                    onChange={(e) => setEditing({ ...editing, text: e.target.value })} onKeyDown={editorKey} onBlur={() => commit()} />
                : row[c] ?? ''}
            </td>
          );
        })}
        {after > 0 && <td className="csv-spacer" style={{ width: after }} />}
      </tr>
    );
  }

  const readOnly = !editable;
  return (
    <>
      <div className="viewer-toolbar">
        <EncodingChoice value={encoding} onChange={chooseEncoding} />
        <button type="button" onClick={copy}>{t('복사', 'Copy')}</button>
        <button type="button" disabled={readOnly} onClick={() => void pasteClip()}>{t('붙여넣기', 'Paste')}</button>
        <button type="button" disabled={readOnly} data-testid="csv-add-row" onClick={addRow}>{t('행 +', 'Row +')}</button>
        <button type="button" disabled={readOnly} onClick={addCol}>{t('열 +', 'Col +')}</button>
        <button type="button" disabled={readOnly} onClick={removeRows}>{t('행 −', 'Row −')}</button>
        <button type="button" disabled={readOnly} onClick={removeCols}>{t('열 −', 'Col −')}</button>
        <span className="spacer" />
        <span className="viewer-note" data-testid="csv-count">
          {loadingRows > 0 ? t('읽는 중… {n}행', 'Loading… {n} rows', { n: grouped(loadingRows) }) : table ? `${grouped(rowCount)} × ${cols}` : ''}
        </span>
        {dirty && <span data-testid="csv-dirty">●</span>}
        {saved && <span className="viewer-note" data-testid="csv-saved">{t('저장됨', 'Saved')}</span>}
        <button type="button" data-testid="csv-save" disabled={readOnly || !dirty} onClick={() => void save()}>{t('저장 (Ctrl+S)', 'Save (Ctrl+S)')}</button>
      </div>
      {lossy && <LossyNote encoding={encoding} onChoose={chooseEncoding} />}
      {message && <div className="viewer-error" data-testid="csv-message">{message}</div>}
      {table && (
        <div ref={grid} className="csv-grid" tabIndex={0} data-testid="csv-grid" onScroll={measureView} onKeyDown={key}
          onMouseDown={(e) => {
            const cell = cellAt(e.target);
            if (!cell || editing) return;
            dragging.current = true;
            select(cell, e.shiftKey);
          }}
          onMouseMove={(e) => {
            const cell = dragging.current && e.buttons === 1 ? cellAt(e.target) : null;
            if (cell) setSel((s) => ({ anchor: s.anchor, focus: cell }));
          }}
          onMouseUp={() => { dragging.current = false; }}
          onDoubleClick={(e) => {
            const cell = cellAt(e.target);
            const was = cell ? table[cell.r]?.[cell.c] ?? '' : '';
            if (cell && editable) setEditing({ r: cell.r, c: cell.c, text: was, was });
          }}>
          <table className="csv-table" style={{ width: numW + (ends[ends.length - 1] ?? 0) }}>
            <tbody>
              {drawRow(0)}
              {firstRow > 1 && <tr style={{ height: (firstRow - 1) * rowH }} />}
              {Array.from({ length: Math.max(0, lastRow - firstRow + 1) }, (_, i) => drawRow(firstRow + i))}
              {lastRow < rowCount - 1 && <tr style={{ height: (rowCount - 1 - lastRow) * rowH }} />}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}
