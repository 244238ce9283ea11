// The details view: a header of columns over absolutely placed rows, of which
// only the visible window and a margin are in the document.
import { memo, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { formatTime } from '../../api/format';
import { t } from '../../i18n/lang';
import { type Column, columnKey, resetWidth } from '../../settings/columns';
import type { SortKey } from '../types';
import { columnLabel, columnWidth, dragWidth } from './columns';
import { type ContentColumn, type ContentValueCache, asContentColumn } from './contentValues';
import { detailCapacity, detailGrid, detailRange, scrollToShow, slotOrder, steadyRange } from './geometry';
import { type ListProps, isSelected, rowMouseHandlers, useGridReport } from './listProps';
import { Decorations, folderSizeText, iconOf, rowClass, rowData, shownName } from './rowParts';
import { useViewport } from './useViewport';
import type { Row } from '../types';

export interface DetailProps extends ListProps {
  columns: Column[];
  sortKey: SortKey;
  sortAsc: boolean;
  rowHeight: number;
  listThumb: number;
  minColumnWidth: number;
  onSort(key: SortKey): void;
  onColumnWidth(key: string, width: number): void;
  onPresetMenu(x: number, y: number): void;
  /** Plug-in column values; absent where they are not shown (archives). */
  values?: ContentValueCache;
  valuesVersion: number;
}

const sortKeyOf = (c: Column): SortKey | null =>
  c.kind !== 'builtin' ? null : c.builtin === 'date' ? 'modified' : c.builtin;

function cellText(c: Column, row: Row, values?: ContentValueCache): string {
  if (c.kind !== 'builtin') {
    const col = asContentColumn(c.col);
    return col && values && !row.isUp ? values.get(col, row.path) ?? '' : '';
  }
  switch (c.builtin) {
    case 'name':
      return shownName(row, false);
    case 'ext':
      return row.isDir ? '' : row.ext;
    case 'size':
      return row.isUp ? '' : folderSizeText(row);
    case 'date':
      return formatTime(row.modified);
  }
}

const DetailRow = memo(function DetailRow(props: {
  row: Row;
  index: number;
  top: number;
  height: number;
  className: string;
  columns: Column[];
  values?: ContentValueCache;
  valuesVersion: number;
  git?: string;
  pathTip?: boolean;
}) {
  const { row, index, top, height, className, columns, values, git } = props;
  return (
    <div className={className} style={{ transform: `translateY(${top}px)`, height }} role="row" aria-rowindex={index + 1} {...rowData(row, index, git, props.pathTip)}>
      {columns.map((c) => {
        const key = columnKey(c);
        if (c.kind === 'builtin' && c.builtin === 'name')
          return (
            <span key={key} className="cell c-name" role="gridcell">
              <span className="ico">{iconOf(row)}</span>
              <span className="nm r-name">{cellText(c, row)}</span>
              <Decorations row={row} git={git} />
            </span>
          );
        const text = cellText(c, row, values);
        return (
          <span
            key={key}
            className={`cell ${c.kind === 'builtin' ? `c-${c.builtin}${c.builtin === 'ext' ? ' r-ext' : ''}` : 'c-wdx'}`}
            style={{ width: columnWidth(c) }}
            title={c.kind === 'wdx' && text ? text : undefined}
            role="gridcell"
          >
            {text}
          </span>
        );
      })}
    </div>
  );
});

function HeaderCell(props: {
  column: Column;
  afterName: boolean;
  sorted: boolean;
  asc: boolean;
  minWidth: number;
  onSort(): void;
  onWidth(w: number): void;
}) {
  const { column, afterName, sorted, asc, minWidth } = props;
  const [live, setLive] = useState<number | null>(null);
  const isName = column.kind === 'builtin' && column.builtin === 'name';
  const width = live ?? columnWidth(column);

  const startDrag = (e: React.MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    const startX = e.clientX;
    const start = columnWidth(column);
    const dir = afterName ? -1 : 1;
    let last = start;
    document.body.classList.add('col-resizing');
    const move = (m: MouseEvent) => {
      last = dragWidth(start, m.clientX - startX, dir, minWidth);
      setLive(last);
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      document.body.classList.remove('col-resizing');
      setLive(null);
      if (last !== start) props.onWidth(last);
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  };
  const reset = (e: React.MouseEvent) => {
    e.stopPropagation();
    const w = resetWidth(column);
    if (w !== null) props.onWidth(w);
  };
  const grip = !isName && (
    <span
      className={`grip ${afterName ? 'left' : 'right'}`}
      title={t('드래그로 너비 조절 · 더블클릭 기본값', 'Drag to resize · double-click to reset')}
      onMouseDown={startDrag}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={reset}
    />
  );
  const cls =
    column.kind === 'builtin' ? `hcell c-${column.builtin}${sorted ? ' sorted' : ''}` : 'hcell c-wdx';
  const label = columnLabel(column);
  return (
    <span
      className={cls}
      style={isName ? undefined : { width }}
      title={column.kind === 'builtin' ? undefined : label}
      onClick={column.kind === 'builtin' ? props.onSort : undefined}
      role="columnheader"
    >
      {afterName && grip}
      {label}
      {sorted ? (asc ? ' ▲' : ' ▼') : ''}
      {!afterName && grip}
    </span>
  );
}

export function DetailList(p: DetailProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const vp = useViewport(scroller);
  const r = p.rowHeight;
  const count = p.rows.length;
  const capacity = detailCapacity(vp.h, r);
  const range = steadyRange(detailRange(vp.top, vp.h, r, count), capacity, count);
  useGridReport(p.onGrid, vp.h > 0 ? detailGrid(vp.h, r) : null);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || vp.h === 0 || count === 0) return;
    const top = scrollToShow(el.scrollTop, el.clientHeight, p.cursor * r, p.cursor * r + r);
    if (top !== el.scrollTop) el.scrollTop = top;
  }, [p.cursor, count, r, vp.h]);

  const contentColumns = p.columns
    .map((c) => (c.kind === 'wdx' ? asContentColumn(c.col) : null))
    .filter((c): c is ContentColumn => c !== null);
  useEffect(() => {
    if (!p.values || contentColumns.length === 0) return;
    const paths: string[] = [];
    for (let i = range.start; i < range.end; i++) {
      const row = p.rows[i];
      if (!row.isUp && row.path.startsWith('/')) paths.push(row.path);
    }
    p.values.request(contentColumns, paths);
  }, [p.values, p.rows, range.start, range.end, contentColumns.length]);

  const nameIndex = p.columns.findIndex((c) => c.kind === 'builtin' && c.builtin === 'name');
  const rowsInView = [];
  for (const { index: i, slot } of slotOrder(range, capacity)) {
    const row = p.rows[i];
    rowsInView.push(
      <DetailRow
        key={slot}
        row={row}
        index={i}
        top={i * r}
        height={r}
        className={rowClass('row', row, i, p.active && i === p.cursor, isSelected(p.selected, row))}
        columns={p.columns}
        values={p.values}
        valuesVersion={contentColumns.length > 0 ? p.valuesVersion : 0}
        git={row.isUp ? undefined : p.git?.get(row.name)}
        pathTip={p.pathTips}
      />,
    );
  }

  return (
    <div className="list detail">
      <div
        className="colhead"
        style={p.listThumb > 0 ? { paddingLeft: 10 + p.listThumb + 8 } : undefined}
        onContextMenu={(e) => {
          e.preventDefault();
          p.onPresetMenu(e.clientX, e.clientY);
        }}
      >
        {p.columns.map((c, i) => {
          const key = sortKeyOf(c);
          return (
            <HeaderCell
              key={columnKey(c)}
              column={c}
              afterName={nameIndex >= 0 && i > nameIndex}
              sorted={key !== null && key === p.sortKey}
              asc={p.sortAsc}
              minWidth={p.minColumnWidth}
              onSort={() => key && p.onSort(key)}
              onWidth={(w) => p.onColumnWidth(columnKey(c), w)}
            />
          );
        })}
        <button
          className="preset-btn"
          title={t('컬럼 프리셋 — 우클릭으로도 열림', 'Column presets — also via right-click')}
          onClick={(e) => p.onPresetMenu(e.clientX, e.clientY)}
        >
          ▾
        </button>
      </div>
      <div
        ref={scroller}
        className="rows-scroll mode-detail"
        data-panel={p.side}
        role="grid"
        aria-rowcount={count}
        {...rowMouseHandlers(p)}
      >
        <div className="rows-inner" style={{ height: count * r }}>
          {rowsInView}
        </div>
      </div>
    </div>
  );
}
