// Spreadsheets, read-only: one grid per sheet with tabs along the bottom,
// selection by press, Shift and dragging, and copying as tab-separated text.
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import { type Cell, type Selection, blockOf, copyBlock } from '../../formats/csv';
import { ctrlKey } from '../frame';
import type { ViewerProps } from '../registry';
import { useLoaded } from './office/loading';
import { type Sheet, sheetsOf } from './office/sheets';

const ORIGIN: Selection = { anchor: { r: 0, c: 0 }, focus: { r: 0, c: 0 } };

export default function XlsxViewer({ descriptor }: ViewerProps<'xlsx'>) {
  const state = useLoaded<Sheet[]>(descriptor.path, async (bytes) => sheetsOf(bytes));
  const [index, setIndex] = useState(0);
  const [sel, setSel] = useState<Selection>(ORIGIN);
  const dragging = useRef(false);
  const grid = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const up = () => { dragging.current = false; };
    window.addEventListener('mouseup', up);
    return () => window.removeEventListener('mouseup', up);
  }, []);

  if (state.at === 'loading') return <div className="viewer-note doc-plain" data-testid="xlsx-loading">{t('불러오는 중…', 'Loading…')}</div>;
  if (state.at === 'error') return <p className="error-note" data-testid="doc-error">{state.message}</p>;
  const sheets = state.value;
  if (sheets.length === 0) return <div className="viewer-note doc-plain" data-testid="xlsx-empty">{t('시트가 없습니다', 'No sheets')}</div>;
  const sheet = sheets[Math.min(index, sheets.length - 1)];
  const rows = sheet.rows;
  const cols = rows[0].length;
  const block = blockOf(sel);
  const clamp = (c: Cell): Cell => ({ r: Math.max(0, Math.min(rows.length - 1, c.r)), c: Math.max(0, Math.min(cols - 1, c.c)) });
  const copy = () => void navigator.clipboard?.writeText(copyBlock(rows, block)).catch(() => undefined);

  function cellAt(target: EventTarget): Cell | null {
    const td = (target as HTMLElement).closest?.('td[data-r]') as HTMLElement | null;
    return td ? { r: Number(td.dataset.r), c: Number(td.dataset.c) } : null;
  }

  function key(e: React.KeyboardEvent) {
    if (ctrlKey(e) && (e.key === 'c' || e.key === 'C')) {
      e.preventDefault();
      copy();
      return;
    }
    if (ctrlKey(e) && (e.key === 'a' || e.key === 'A')) {
      e.preventDefault();
      setSel({ anchor: { r: 0, c: 0 }, focus: { r: rows.length - 1, c: cols - 1 } });
      return;
    }
    const step = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] }[e.key];
    if (!step || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    const focus = clamp({ r: sel.focus.r + step[0], c: sel.focus.c + step[1] });
    setSel(e.shiftKey ? { anchor: sel.anchor, focus } : { anchor: focus, focus });
  }

  return (
    <div className="xlsx-view" data-testid="xlsx-view">
      <div className="viewer-toolbar">
        <button type="button" data-testid="xlsx-copy" onClick={copy}>{t('복사', 'Copy')}</button>
        <span className="viewer-note" data-testid="xlsx-size">{`${rows.length}×${cols}`}</span>
        <span className="spacer" />
        <span className="viewer-note">{t('읽기 전용', 'Read-only')}</span>
      </div>
      <div ref={grid} className="csv-grid xlsx-grid" tabIndex={0} data-testid="xlsx-grid" onKeyDown={key}
        onMouseDown={(e) => {
          const cell = cellAt(e.target);
          if (!cell) return;
          dragging.current = true;
          setSel(e.shiftKey ? { anchor: sel.anchor, focus: cell } : { anchor: cell, focus: cell });
        }}
        onMouseOver={(e) => {
          const cell = dragging.current ? cellAt(e.target) : null;
          if (cell) setSel((s) => ({ anchor: s.anchor, focus: cell }));
        }}>
        <table className="csv-table">
          <tbody>
            {rows.map((row, r) => (
              <tr key={r} className={r === 0 ? 'csv-head' : undefined}>
                <th className="csv-num">{r + 1}</th>
                {row.map((v, c) => {
                  const inBlock = r >= block.top && r <= block.bottom && c >= block.left && c <= block.right;
                  return <td key={c} data-r={r} data-c={c} className={inBlock ? 'sel' : undefined}>{v}</td>;
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {sheets.length > 1 && (
        <div className="xlsx-tabs" data-testid="xlsx-tabs">
          {sheets.map((s, i) => (
            <button type="button" key={i} data-testid="xlsx-tab" className={i === index ? 'active' : undefined} aria-pressed={i === index}
              onClick={() => {
                setIndex(i);
                setSel(ORIGIN);
              }}>{s.name}</button>
          ))}
        </div>
      )}
    </div>
  );
}
