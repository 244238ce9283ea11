// CSV and TSV tables: a resumable parser that works in time slices, the
// writer of the same dialect, and the edits of the grid editor.

export type Table = string[][];

export const delimiterFor = (name: string): string => (/\.tsv$/i.test(name) ? '\t' : ',');

/** Where a parse stands; it goes on from here after yielding to the page. */
export interface ParseState {
  pos: number;
  rows: Table;
  row: string[];
  field: string;
  inQuotes: boolean;
  /** The current row has begun (a character, a delimiter or a quote). */
  pending: boolean;
}

export const newParse = (): ParseState => ({ pos: 0, rows: [], row: [], field: '', inQuotes: false, pending: false });

export const ROWS_PER_CHECK = 1024;

/**
 * Parses on until the text ends (answers true) or, checked every 1,024 rows,
 * `yieldNow` says the slice is used up (answers false; call again to go on).
 */
export function parseSlice(text: string, delim: string, s: ParseState, yieldNow: () => boolean): boolean {
  const n = text.length;
  const d = delim.charCodeAt(0);
  while (s.pos < n) {
    if (s.inQuotes) {
      const q = text.indexOf('"', s.pos);
      if (q < 0) {
        s.field += text.slice(s.pos);
        s.pos = n;
        s.inQuotes = false;
        break;
      }
      s.field += text.slice(s.pos, q);
      if (text.charCodeAt(q + 1) === 34) {
        s.field += '"';
        s.pos = q + 2;
      } else {
        s.inQuotes = false;
        s.pos = q + 1;
      }
      continue;
    }
    let i = s.pos;
    while (i < n) {
      const c = text.charCodeAt(i);
      if (c === d || c === 34 || c === 13 || c === 10) break;
      i++;
    }
    if (i > s.pos) {
      s.field += text.slice(s.pos, i);
      s.pending = true;
    }
    s.pos = i;
    if (i >= n) break;
    const c = text.charCodeAt(i);
    s.pos = i + 1;
    if (c === 34) {
      s.inQuotes = true;
      s.pending = true;
    } else if (c === d) {
      s.row.push(s.field);
      s.field = '';
      s.pending = true;
    } else if (c === 10 || c === 13) {
      // CRLF, LF and a lone CR each end a row.
      if (c === 13 && text.charCodeAt(s.pos) === 10) s.pos++;
      s.row.push(s.field);
      s.rows.push(s.row);
      s.row = [];
      s.field = '';
      s.pending = false;
      if (s.rows.length % ROWS_PER_CHECK === 0 && yieldNow()) return false;
    }
  }
  if (s.pending) {
    s.row.push(s.field);
    s.rows.push(s.row);
    s.row = [];
    s.field = '';
    s.pending = false;
  }
  if (s.rows.length === 0) s.rows.push(['']);
  return true;
}

export function parseAll(text: string, delim: string): Table {
  const s = newParse();
  parseSlice(text, delim, s, () => false);
  return s.rows;
}

/** The table as text, rows ended by `eol` (the file's own line ending; CRLF for a new file). */
export function serialise(table: Table, delim: string, eol = '\r\n'): string {
  const special = delim === '\t' ? /[\t"\n\r]/ : /[,"\n\r]/;
  return table.map((row) => row.map((f) => (special.test(f) ? `"${f.replace(/"/g, '""')}"` : f)).join(delim)).join(eol);
}

export const columnCount = (table: Table): number => table.reduce((m, r) => Math.max(m, r.length), 1);

// ---- selection ---------------------------------------------------------------------------

export interface Cell { r: number; c: number }
export interface Selection { anchor: Cell; focus: Cell }
export interface Block { top: number; left: number; bottom: number; right: number }

export function blockOf(s: Selection): Block {
  return {
    top: Math.min(s.anchor.r, s.focus.r), bottom: Math.max(s.anchor.r, s.focus.r),
    left: Math.min(s.anchor.c, s.focus.c), right: Math.max(s.anchor.c, s.focus.c),
  };
}

/** The block as text: cells joined by tabs, rows by CRLF. */
export function copyBlock(t: Table, b: Block): string {
  const lines: string[] = [];
  for (let r = b.top; r <= b.bottom; r++) {
    const cells: string[] = [];
    for (let c = b.left; c <= b.right; c++) cells.push(t[r]?.[c] ?? '');
    lines.push(cells.join('\t'));
  }
  return lines.join('\r\n');
}

// ---- edits (each answers a new table; rows not touched are shared) ---------------------------

export function setCell(t: Table, r: number, c: number, text: string): Table {
  const out = t.slice();
  const row = (out[r] ?? []).slice();
  while (row.length < c) row.push('');
  row[c] = text;
  out[r] = row;
  return out;
}

/** Pastes tab-separated lines from a top-left cell, lengthening rows and adding rows as needed. */
export function paste(t: Table, at: Cell, clip: string): Table {
  let text = clip.replace(/\r\n?/g, '\n');
  if (text.endsWith('\n')) text = text.slice(0, -1);
  const out = t.slice();
  text.split('\n').forEach((line, i) => {
    const r = at.r + i;
    while (out.length <= r) out.push([]);
    const row = out[r].slice();
    line.split('\t').forEach((cell, j) => {
      while (row.length < at.c + j) row.push('');
      row[at.c + j] = cell;
    });
    out[r] = row;
  });
  return out;
}

/** Empties the selected cells that exist; rows are not lengthened. */
export function clearBlock(t: Table, b: Block): Table {
  const out = t.slice();
  for (let r = b.top; r <= b.bottom && r < out.length; r++) {
    const row = out[r].slice();
    for (let c = b.left; c <= b.right && c < row.length; c++) row[c] = '';
    out[r] = row;
  }
  return out;
}

export function insertRowAfter(t: Table, r: number, cols: number): Table {
  const out = t.slice();
  out.splice(r + 1, 0, new Array<string>(cols).fill(''));
  return out;
}

export function insertColumnAfter(t: Table, c: number): Table {
  return t.map((row) => {
    const out = row.slice();
    out.splice(Math.min(c + 1, out.length), 0, '');
    return out;
  });
}

export function deleteRows(t: Table, b: Block, cols: number): Table {
  const out = t.slice();
  out.splice(b.top, b.bottom - b.top + 1);
  return out.length ? out : [new Array<string>(cols).fill('')];
}

export function deleteColumns(t: Table, b: Block): Table {
  return t.map((row) => {
    const out = row.slice();
    out.splice(b.left, b.right - b.left + 1);
    return out.length ? out : [''];
  });
}

// ---- layout ----------------------------------------------------------------------------------

export const DEFAULT_COL = 56;
export const MAX_COL = 360;
const SAMPLE_ROWS = 300;
const SAMPLE_CELLS = 30_000;
const MEASURED_CHARS = 200;
const PADDING = 16;

/** Column widths from a bounded sample; `measure` gives a text's drawn width. */
export function columnWidths(t: Table, cols: number, measure: (text: string) => number): number[] {
  const widths = new Array<number>(cols).fill(DEFAULT_COL);
  let cells = 0;
  for (let r = 0; r < Math.min(t.length, SAMPLE_ROWS) && cells < SAMPLE_CELLS; r++) {
    const row = t[r];
    for (let c = 0; c < row.length && cells < SAMPLE_CELLS; c++, cells++) {
      const text = row[c];
      if (text.length * 13 + PADDING <= widths[c]) continue;
      widths[c] = Math.min(MAX_COL, Math.max(widths[c], Math.ceil(measure(text.slice(0, MEASURED_CHARS))) + PADDING));
    }
  }
  return widths;
}

/** The first column whose right edge lies beyond x, by binary search over running sums (`ends[i]` = right edge of column i). */
export function columnAt(ends: number[], x: number): number {
  let lo = 0;
  let hi = ends.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (ends[mid] > x) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
