// The part of the grid that is drawn: column widths measured once per read,
// the scrolled view, the row height the header row shows, and the rows and
// columns in sight with a margin.
import { type RefObject, useCallback, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { type Table, columnAt, columnWidths } from '../../../formats/csv';

const ROW_OVERSCAN = 6;
const COL_OVERSCAN = 2;
const DEFAULT_ROW = 23;

function measurer(): (text: string) => number {
  const ctx = typeof document !== 'undefined' ? document.createElement('canvas').getContext('2d') : null;
  if (!ctx) return (s) => s.length * 7;
  ctx.font = '13px sans-serif';
  return (s) => ctx.measureText(s).width;
}

interface GridSource {
  grid: RefObject<HTMLDivElement | null>;
  header: RefObject<HTMLTableRowElement | null>;
  table: Table | null;
  cols: number;
  /** The read the widths belong to: they are measured again only for another one. */
  path: string;
  encoding: string;
}

export function useGridWindow({ grid, header, table, cols, path, encoding }: GridSource) {
  const [view, setView] = useState({ top: 0, left: 0, height: 400, width: 800 });
  const [rowH, setRowH] = useState(DEFAULT_ROW);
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

  /** Scrolls the grid so the cell shows, below the header row and right of the row numbers. */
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

  return {
    widths, ends, rowCount, numW, rowH, measureView, scrollIntoView,
    firstRow: Math.max(1, 1 + Math.floor(view.top / rowH) - ROW_OVERSCAN),
    lastRow: Math.min(rowCount - 1, 1 + Math.ceil((view.top + view.height) / rowH) + ROW_OVERSCAN),
    firstCol: widths.length ? Math.max(0, columnAt(ends, view.left) - COL_OVERSCAN) : 0,
    lastCol: widths.length ? Math.min(cols - 1, columnAt(ends, view.left + Math.max(0, view.width - numW)) + COL_OVERSCAN) : -1,
    visibleRows: Math.max(1, Math.floor((view.height - rowH) / rowH) - 1),
  };
}

export type GridWindow = ReturnType<typeof useGridWindow>;
