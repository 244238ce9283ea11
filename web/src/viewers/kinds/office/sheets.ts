// A workbook as tables of display strings, one per sheet.
import { read, utils } from '@e965/xlsx';

export interface Sheet { name: string; rows: string[][] }

/** Rows of formatted values, blank rows kept, padded to the widest row; an empty sheet is one empty row. */
export function sheetsOf(bytes: ArrayBuffer): Sheet[] {
  const book = read(new Uint8Array(bytes), { type: 'array', cellDates: true });
  return book.SheetNames.map((name) => {
    const raw = utils.sheet_to_json<unknown[]>(book.Sheets[name], { header: 1, raw: false, defval: '', blankrows: true });
    const width = Math.max(1, ...raw.map((r) => r.length));
    const rows = raw.map((r) => Array.from({ length: width }, (_, i) => (r[i] === undefined || r[i] === null ? '' : String(r[i]))));
    return { name, rows: rows.length > 0 ? rows : [Array.from({ length: width }, () => '')] };
  });
}
