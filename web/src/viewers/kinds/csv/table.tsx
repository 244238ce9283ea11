// The grid's table: the header row always, then only the rows and columns in
// sight, with spacers standing in for the rest; the cell being edited holds a
// text area.
import type { Ref } from 'react';
import type { Block, Cell, Table } from '../../../formats/csv';
import type { GridWindow } from './gridWindow';

export interface Editing { r: number; c: number; text: string; was: string }

/** A text area puts the caret first when focused; typing goes on after what is there. */
function caretToEnd(el: HTMLTextAreaElement) {
  el.setSelectionRange(el.value.length, el.value.length);
}

export interface CellEditor {
  change(text: string): void;
  key(e: React.KeyboardEvent<HTMLTextAreaElement>): void;
  blur(): void;
}

export interface TablePaint {
  table: Table;
  win: GridWindow;
  header: Ref<HTMLTableRowElement>;
  block: Block;
  focus: Cell;
  editing: Editing | null;
  editor: CellEditor;
}

function gridRow(p: TablePaint, r: number, drawnCols: number[], before: number, after: number) {
  const { win, block, focus, editing } = p;
  const row = p.table[r];
  return (
    <tr key={r} ref={r === 0 ? p.header : undefined} className={r === 0 ? 'csv-head' : undefined} style={{ height: win.rowH }}>
      <th className="csv-num" style={{ width: win.numW }}>{r + 1}</th>
      {before > 0 && <td className="csv-spacer" style={{ width: before }} />}
      {drawnCols.map((c) => {
        const inBlock = r >= block.top && r <= block.bottom && c >= block.left && c <= block.right;
        const active = r === focus.r && c === focus.c;
        const isEditing = editing && editing.r === r && editing.c === c;
        return (
          <td key={c} data-r={r} data-c={c} style={{ width: win.widths[c], maxWidth: win.widths[c] }}
            className={`${inBlock ? 'sel' : ''}${active ? ' active' : ''}`}>
            {isEditing
              ? <textarea autoFocus className="csv-input" data-testid="csv-input" data-own-escape="" value={editing.text} rows={1}
                  onFocus={(e) => caretToEnd(e.currentTarget)}
                  onChange={(e) => p.editor.change(e.target.value)} onKeyDown={p.editor.key} onBlur={p.editor.blur} />
              : row[c] ?? ''}
          </td>
        );
      })}
      {after > 0 && <td className="csv-spacer" style={{ width: after }} />}
    </tr>
  );
}

export function gridTable(p: TablePaint) {
  const { win } = p;
  const { firstRow, lastRow, firstCol, lastCol, ends, rowCount, rowH } = win;
  const drawnCols: number[] = [];
  for (let c = firstCol; c <= lastCol; c++) drawnCols.push(c);
  const before = firstCol > 0 ? ends[firstCol - 1] : 0;
  const after = lastCol >= 0 ? ends[ends.length - 1] - ends[lastCol] : 0;
  const row = (r: number) => gridRow(p, r, drawnCols, before, after);
  return (
    <table className="csv-table" style={{ width: win.numW + (ends[ends.length - 1] ?? 0) }}>
      <tbody>
        {row(0)}
        {firstRow > 1 && <tr style={{ height: (firstRow - 1) * rowH }} />}
        {Array.from({ length: Math.max(0, lastRow - firstRow + 1) }, (_, i) => row(firstRow + i))}
        {lastRow < rowCount - 1 && <tr style={{ height: (rowCount - 1 - lastRow) * rowH }} />}
      </tbody>
    </table>
  );
}

/** The cell an event happened in. */
export function cellAt(target: EventTarget): Cell | null {
  const td = (target as HTMLElement).closest?.('td[data-c]') as HTMLElement | null;
  return td ? { r: Number(td.dataset.r), c: Number(td.dataset.c) } : null;
}

export interface MouseActs {
  table: Table;
  editable: boolean;
  editing: Editing | null;
  dragging: { current: boolean };
  select(cell: Cell, extend: boolean): void;
  extendTo(cell: Cell): void;
  edit(e: Editing): void;
}

/** The grid's mouse: a press selects (Shift extends), a drag extends, a double click edits the cell. */
export function gridMouse(a: MouseActs) {
  return {
    onMouseDown(e: React.MouseEvent) {
      const cell = cellAt(e.target);
      if (!cell || a.editing) return;
      a.dragging.current = true;
      a.select(cell, e.shiftKey);
    },
    onMouseMove(e: React.MouseEvent) {
      const cell = a.dragging.current && e.buttons === 1 ? cellAt(e.target) : null;
      if (cell) a.extendTo(cell);
    },
    onMouseUp() {
      a.dragging.current = false;
    },
    onDoubleClick(e: React.MouseEvent) {
      const cell = cellAt(e.target);
      const was = cell ? a.table[cell.r]?.[cell.c] ?? '' : '';
      if (cell && a.editable) a.edit({ r: cell.r, c: cell.c, text: was, was });
    },
  };
}
