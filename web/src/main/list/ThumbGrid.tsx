// The thumbnail view: tiles in lines; only the visible lines and one more on
// each side are in the document. Pictures come through the page's thumbnail
// cache (reduced copies of large files, the small ones as they are).
import { memo, useEffect, useLayoutEffect, useRef } from 'react';
import { shownText } from '../../api/format';
import {
  THUMB_PAD, scrollToShow, slotOrder, steadyRange, thumbCapacity, thumbGrid, thumbIconSize, thumbInnerHeight, thumbLayout, thumbPosition,
  thumbRange,
} from './geometry';
import { type ListProps, isSelected, rowMouseHandlers, useGridReport } from './listProps';
import { FileIcon } from './FileIcon';
import { Decorations, rowClass, rowData } from './rowParts';
import { TileBody } from '../../tiles';
import { watchTileDrawing } from './tileTiming';
import { useViewport } from './useViewport';
import type { Row } from '../types';

const Tile = memo(function Tile(props: {
  row: Row; index: number; left: number; top: number; size: number; className: string; pictures: boolean; git?: string; pathTip?: boolean;
}) {
  const { row, index, left, top, size, className, git } = props;
  const local = props.pictures && row.path.startsWith('/');
  const icon = (
    <span className="ico">
      <FileIcon entry={row} size={thumbIconSize(size)} />
    </span>
  );
  return (
    <div className={className} style={{ transform: `translate(${left}px, ${top}px)`, width: size }} {...rowData(row, index, git, props.pathTip)}>
      <div className="tile-box" style={{ width: size, height: size }}>
        {local ? (
          // Keyed by file: a recycled tile must not show the previous file's picture for a frame.
          <TileBody key={row.path} row={row} icon={icon} size={size} />
        ) : (
          icon
        )}
      </div>
      <div className="tile-name r-name">
        {row.isUp ? '[..]' : shownText(row.name)}
        <Decorations row={row} git={git} />
      </div>
    </div>
  );
});

export function ThumbGrid(p: ListProps & { size: number; pictures: boolean }) {
  const scroller = useRef<HTMLDivElement>(null);
  const vp = useViewport(scroller);
  const count = p.rows.length;
  const layout = thumbLayout(vp.w, vp.h, p.size);
  const capacity = thumbCapacity(vp.h, layout);
  const range = steadyRange(thumbRange(vp.top, vp.h, layout, count), capacity, count);
  useGridReport(p.onGrid, vp.h > 0 ? thumbGrid(layout) : null);
  // The folder the tiles show (for a window being measured).
  const first = p.rows.find((r) => !r.isUp)?.path ?? '';
  const folder = p.pictures ? first.slice(0, first.lastIndexOf('/')) : '';
  useEffect(() => watchTileDrawing(scroller.current, folder), [folder]);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || vp.h === 0 || count === 0) return;
    const top = thumbPosition(p.cursor, layout).top;
    const next = scrollToShow(el.scrollTop, el.clientHeight, top - THUMB_PAD, top + layout.pitch);
    if (next !== el.scrollTop) el.scrollTop = next;
  }, [p.cursor, count, layout.perLine, layout.pitch, vp.h]);

  const tiles = [];
  for (const { index: i, slot } of slotOrder(range, capacity)) {
    const row = p.rows[i];
    const pos = thumbPosition(i, layout);
    tiles.push(
      <Tile
        key={slot}
        row={row}
        index={i}
        left={pos.left}
        top={pos.top}
        size={p.size}
        pictures={p.pictures}
        git={row.isUp ? undefined : p.git?.get(row.name)}
        pathTip={p.pathTips}
        className={rowClass('tile', row, i, p.active && i === p.cursor, isSelected(p.selected, row))}
      />,
    );
  }
  return (
    <div className="list thumbs">
      <div
        ref={scroller}
        className="rows-scroll mode-thumbs"
        data-panel={p.side}
        role="grid"
        {...rowMouseHandlers(p)}
      >
        <div className="rows-inner" style={{ height: count === 0 ? 0 : thumbInnerHeight(count, layout) }}>
          {tiles}
        </div>
      </div>
    </div>
  );
}
