// The brief view: names in columns of equal height, scrolled sideways; only
// the visible columns and one more on each side are in the document.
import { memo, useEffect, useLayoutEffect, useRef } from 'react';
import {
  BRIEF_COL_WIDTH, briefCapacity, briefColumnRange, briefGrid, briefLayout, briefPosition, scrollToShow, slotOrder, steadyRange,
} from './geometry';
import { type ListProps, isSelected, rowMouseHandlers, useGridReport } from './listProps';
import { Decorations, iconOf, rowClass, rowData, shownName } from './rowParts';
import { useViewport } from './useViewport';
import type { Row } from '../types';

const BriefRow = memo(function BriefRow(props: {
  row: Row; index: number; left: number; top: number; height: number; className: string; git?: string; pathTip?: boolean;
}) {
  const { row, index, left, top, height, className, git } = props;
  return (
    <div className={className} style={{ transform: `translate(${left}px, ${top}px)`, height, width: BRIEF_COL_WIDTH }} {...rowData(row, index, git, props.pathTip)}>
      <span className="ico">{iconOf(row)}</span>
      <span className="nm r-name">{shownName(row, true)}</span>
      <Decorations row={row} git={git} />
    </div>
  );
});

export function BriefList(p: ListProps & { rowHeight: number }) {
  const scroller = useRef<HTMLDivElement>(null);
  const vp = useViewport(scroller);
  const r = p.rowHeight;
  const count = p.rows.length;
  const layout = briefLayout(vp.h, vp.w, r);
  const capacity = briefCapacity(vp.w, layout.perColumn);
  const range = steadyRange(briefColumnRange(vp.left, vp.w, layout.perColumn, count), capacity, count);
  useGridReport(p.onGrid, vp.h > 0 ? briefGrid(layout) : null);

  // A vertical wheel scrolls sideways unless Shift is held.
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (e.shiftKey || e.ctrlKey || e.deltaY === 0) return;
      e.preventDefault();
      el.scrollLeft += e.deltaY;
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, []);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || vp.w === 0 || count === 0) return;
    const left = Math.floor(p.cursor / layout.perColumn) * BRIEF_COL_WIDTH;
    const next = scrollToShow(el.scrollLeft, el.clientWidth, left, left + BRIEF_COL_WIDTH);
    if (next !== el.scrollLeft) el.scrollLeft = next;
  }, [p.cursor, count, layout.perColumn, vp.w]);

  const items = [];
  for (const { index: i, slot } of slotOrder(range, capacity)) {
    const row = p.rows[i];
    const pos = briefPosition(i, layout.perColumn, r);
    items.push(
      <BriefRow
        key={slot}
        row={row}
        index={i}
        left={pos.left}
        top={pos.top}
        height={r}
        git={row.isUp ? undefined : p.git?.get(row.name)}
        pathTip={p.pathTips}
        className={rowClass('brow', row, i, p.active && i === p.cursor, isSelected(p.selected, row))}
      />,
    );
  }
  const columns = Math.ceil(count / layout.perColumn);
  return (
    <div className="list brief">
      <div
        ref={scroller}
        className="rows-scroll mode-brief"
        data-panel={p.side}
        role="grid"
        {...rowMouseHandlers(p)}
      >
        <div className="rows-inner" style={{ width: columns * BRIEF_COL_WIDTH, height: '100%' }}>
          {items}
        </div>
      </div>
    </div>
  );
}
