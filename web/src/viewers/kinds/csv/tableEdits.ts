// The toolbar's and keys' changes of the table's shape and content over the
// selected block: copy, paste, clear, rows and columns added or removed.
import {
  type Block, type Selection, type Table, clearBlock, copyBlock, deleteColumns, deleteRows, insertColumnAfter, insertRowAfter, paste,
} from '../../../formats/csv';

export interface TableEditDeps {
  table: Table | null;
  editable: boolean;
  cols: number;
  block: Block;
  sel: Selection;
  /** A changed table that may have more columns. */
  update(next: Table): void;
  setTable(next: Table): void;
  setDirty(d: boolean): void;
  setCols(f: (c: number) => number): void;
  setSel(s: Selection): void;
}

export function tableEdits(d: TableEditDeps) {
  const { table, block, cols, sel } = d;
  return {
    copy: () => table && void navigator.clipboard?.writeText(copyBlock(table, block)).catch(() => undefined),
    async pasteClip() {
      if (!d.editable || !table) return;
      let clip: string;
      try {
        clip = await navigator.clipboard.readText();
      } catch {
        return;
      }
      d.update(paste(table, { r: block.top, c: block.left }, clip));
    },
    clear: () => table && d.update(clearBlock(table, block)),
    addRow: () => table && d.update(insertRowAfter(table, block.bottom, cols)),
    addCol() {
      if (!table) return;
      d.update(insertColumnAfter(table, block.right));
      d.setCols((c) => c + 1);
    },
    removeRows() {
      if (!table) return;
      d.update(deleteRows(table, block, cols));
      const up = block.bottom - block.top + 1;
      const r = Math.max(0, sel.focus.r - up);
      d.setSel({ anchor: { r, c: sel.focus.c }, focus: { r, c: sel.focus.c } });
    },
    removeCols() {
      if (!table) return;
      const next = deleteColumns(table, block);
      d.setTable(next);
      d.setDirty(true);
      d.setCols((c) => Math.max(1, c - (block.right - block.left + 1)));
    },
  };
}
