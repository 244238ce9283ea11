// The first huge folder a page lists would run its unpacking and sorting
// loops in the script engine's slow first tiers while it compiles them:
// about a fifth of that load's time. A small made-up folder put through the
// same code while the page is idle has them compiled by then.
import { extAsWritten } from '../../paths';
import { packEntries, unpackEntries } from '../../shell/packedEntries';
import { nextTask } from '../../shell/tasks';
import type { FileEntry, SortKey } from '../types';
import { computeVisibleRows, newPanelState } from './panelState';

const ROWS = 4_000;
const ROUNDS = 6;

/** Names as big folders have them: numbered alike, in no order, some folders, some (unless `ascii`) not ASCII. */
export function madeUpFolder(rows: number, ascii: boolean): FileEntry[] {
  const out: FileEntry[] = [];
  let seed = 12345;
  for (let i = 0; i < rows; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const number = seed % (rows * 10);
    const isDir = i % 50 === 0;
    const file = i % 10 === 0 && !ascii ? `사진 ${number}.jpg` : i % 7 === 0 ? `Report_${number}.PDF` : `file${number}.txt`;
    const name = isDir ? `dir${number}` : file;
    const ext = isDir ? '' : extAsWritten(file);
    out.push({ name, path: `/made-up/${name}`, isDir, size: seed % 100_000, modified: 1_700_000_000_000 + (seed % 1_000_000), ext, hidden: i % 97 === 0, readonly: false });
  }
  return out;
}

/** Runs made-up listings through unpacking and sorting a few times, each step a task of its own. */
export async function warmUpFolderLoad(sort: { key: SortKey; asc: boolean }, showHidden: boolean, pause = nextTask): Promise<void> {
  // Names in ASCII alone, the common case, are read in a way of their own
  // (see packedEntries): only those are unpacked, lest the engine compile
  // that reading for both. The others are sorted as made, which warms the
  // collator's part of the sort.
  const packed = packEntries('/made-up/', madeUpFolder(ROWS, true));
  const other = madeUpFolder(ROWS, false);
  const sortRows = (entries: FileEntry[]) => computeVisibleRows({ ...newPanelState('/made-up', sort), entries }, { showHidden });
  for (let round = 0; round < ROUNDS; round++) {
    await pause();
    sortRows(unpackEntries(packed));
    await pause();
    sortRows(other);
  }
}
