// Reading a CSV file into the grid's table: parsed in short slices so the
// page stays responsive, with the text form (encoding, mark, line ending) the
// save writes back.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { shownErrorText as errorText } from '../../../i18n/backendText';
import { type Table, columnCount, newParse, parseSlice } from '../../../formats/csv';
import { type TextForm, formOf } from '../../textForm';

export const CSV_READ = 8_388_608;
const SLICE_MS = 12;

const yieldToPage = () => new Promise<void>((done) => setTimeout(done, 0));

/** The rows of `text`, parsed a slice at a time; null when the read was given up (`live` turned false). */
async function parseInSlices(text: string, delim: string, live: () => boolean, progress: (rows: number) => void): Promise<Table | null> {
  const s = newParse();
  for (;;) {
    const start = performance.now();
    if (parseSlice(text, delim, s, () => performance.now() - start > SLICE_MS)) return s.rows;
    progress(s.rows.length);
    await yieldToPage();
    if (!live()) return null;
  }
}

/** What the viewer does besides the file's own state when a read starts and when its table is ready. */
export interface LoadSteps {
  started(): void;
  loaded(): void;
}

export function useCsvFile(path: string, delim: string, encoding: string, steps: LoadSteps) {
  const [table, setTable] = useState<Table | null>(null);
  const [cols, setCols] = useState(1);
  const [editable, setEditable] = useState(false);
  const [lossy, setLossy] = useState(false);
  const [loadingRows, setLoadingRows] = useState(0);
  const [message, setMessage] = useState('');
  const form = useRef<TextForm>({ encoding: 'utf-8', bom: false, eol: '\r\n' });
  /** The file ended with a line break: the save ends with one too. */
  const endsWithBreak = useRef(true);

  useEffect(() => {
    let live = true;
    setTable(null);
    setMessage('');
    steps.started();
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
      const rows = await parseInSlices(r.text, delim, () => live, setLoadingRows);
      if (!rows) return;
      setLoadingRows(0);
      setTable(rows);
      setCols(columnCount(rows));
      endsWithBreak.current = /[\r\n]$/.test(r.text);
      // A file of one line gets the table's default row ending.
      form.current = { ...formOf(r, encoding), ...(r.eol ? {} : { eol: '\r\n' as const }) };
      setLossy(!!r.lossy);
      setEditable(!r.truncated && !r.lossy);
      if (r.truncated) setMessage(t('일부만 표시 (8MB 초과 · 읽기 전용)', 'Partial (over 8MB · read-only)'));
      steps.loaded();
    })();
    return () => {
      live = false;
    };
  }, [path, encoding, delim]);

  return { table, setTable, cols, setCols, editable, lossy, loadingRows, message, setMessage, form, endsWithBreak };
}
