// One card of the board: a folder entry drawn at its place, in the detail its
// size on screen allows. Cards take no callbacks: the board finds what was
// pressed from the `data-cv` attributes, so a card re-renders only when its
// own place, size, marks or detail change.
import { type ComponentType, memo } from 'react';
import { shownText } from '../../api/format';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import { iconOf } from '../../tiles/rowIcon';
import type { Row } from '../../main/types';
import { AUDIO_EXTS, VIDEO_EXTS } from '../../viewers/extensions';
import { CardPicture } from './CardPicture';
import type { Detail } from './culling';
import { Handles, Ports } from './Handles';

/** The bodies another module draws inside cards: a live preview, an expanded folder. */
export interface CardSlots {
  LiveBody?: ComponentType<LiveBodyProps>;
  FolderBody?: ComponentType<LiveBodyProps>;
  /** Whether a file has an inline preview. */
  hasLive(row: Row): boolean;
  /** A live card that must stay mounted (its editor holds unsaved edits). */
  keepLive?(path: string): boolean;
}

export interface LiveBodyProps {
  row: Row;
  /** The card's size in board pixels (the body is the card less its header). */
  w: number;
  h: number;
  scale: number;
  near: boolean;
  detail: Detail;
  /** A double click on an entry inside an expanded folder. */
  onOpen?(entry: FileEntry): void;
}

export interface CardProps {
  row: Row;
  itemKey: string;
  /** The entry's index in the host's rows (where the host's rename field finds the card). */
  index: number;
  x: number;
  y: number;
  w: number;
  h: number;
  selected: boolean;
  cursor: boolean;
  detail: Detail;
  near: boolean;
  live: boolean;
  open: boolean;
  /**
   * Board scale: only live and expanded cards and those whose picture sharpens
   * with zoom are given it (others need not re-render on zoom).
   */
  scale: number;
  slots: CardSlots;
  onNatural(key: string, w: number, h: number): void;
  onOpenEntry(entry: FileEntry): void;
}

const STRIP = { file: 18, folder: 20 };
const HEADER = 22;

function CardButtons({ row, slots }: { row: Row; slots: CardSlots }) {
  if (row.isDir) {
    return (
      <button className="cv-card-btn" data-cv="card-open" title={t('내부 파일 보기 (폴더 그룹으로 펼침)', 'Show contents (expand to folder group)')}>
        +
      </button>
    );
  }
  if (!slots.hasLive(row)) return null;
  const ext = row.ext.toLowerCase();
  if (AUDIO_EXTS.has(ext) || VIDEO_EXTS.has(ext)) {
    return <button className="cv-card-btn cv-play" data-cv="card-live" title={t('재생 (인라인)', 'Play (inline)')}>▶</button>;
  }
  return <button className="cv-card-btn" data-cv="card-live" title={t('인라인 미리보기 켜기', 'Turn on inline preview')}>▷</button>;
}

function Expanded(p: CardProps & { kind: 'live' | 'open' }) {
  const Body = p.kind === 'live' ? p.slots.LiveBody : p.slots.FolderBody;
  // A live card holding unsaved edits stays mounted while it is away from the view.
  const shown = p.near || (p.kind === 'live' && p.slots.keepLive?.(p.row.path));
  const off = p.kind === 'live'
    ? <button className="cv-card-btn" data-cv="card-live" title={t('미리보기 끄기', 'Turn off preview')}>▣</button>
    : <button className="cv-card-btn" data-cv="card-open" title={t('폴더 카드로 접기', 'Collapse to folder card')}>−</button>;
  return (
    <>
      <div className="cv-card-head" data-cv="card-head" style={{ height: HEADER }}>
        <span className="cv-card-title">{shownText(p.row.name)}</span>
        {off}
      </div>
      <div className="cv-card-live" data-cv="card-body" style={{ height: p.h - HEADER }}>
        {Body && shown ? <Body row={p.row} w={p.w} h={p.h} scale={p.scale} near={p.near} detail={p.detail} onOpen={p.onOpenEntry} /> : <span className="ico">{iconOf(p.row)}</span>}
      </div>
    </>
  );
}

export const Card = memo(function Card(p: CardProps) {
  const { row, detail } = p;
  const strip = row.isDir ? STRIP.folder : STRIP.file;
  const expanded = p.live ? 'live' : p.open ? 'open' : null;
  let cls = `cv-card${row.isDir ? ' cv-folder' : ''}${p.selected ? ' sel' : ''}${p.cursor ? ' cursor' : ''}${row.hidden ? ' hid' : ''}`;
  if (expanded) cls += ' cv-expanded';
  // Small cards show their contents only while the view rests (see canvas.css).
  if (detail <= 1) cls += ' cv-small';
  const onNatural = (w: number, h: number) => p.onNatural(p.itemKey, w, h);
  return (
    <div className={cls} data-cv="card" data-key={p.itemKey} data-name={row.name} data-rename-index={p.index}
      style={{ transform: `translate(${p.x}px, ${p.y}px)`, width: p.w, height: p.h }}>
      {detail === 0 ? null : expanded ? (
        <Expanded {...p} kind={expanded} />
      ) : (
        <>
          <div className="cv-pic" style={{ height: Math.max(0, p.h - strip) }}>
            <CardPicture row={row} icon={<span className="ico">{iconOf(row)}</span>} size={Math.round(p.w * p.scale)} detail={detail} near={p.near} onNatural={onNatural} />
          </div>
          <div className="cv-name" style={{ height: strip }}>{shownText(row.name)}</div>
        </>
      )}
      {detail >= 2 && !expanded && <CardButtons row={row} slots={p.slots} />}
      {detail >= 2 && <Ports />}
      {detail >= 2 && <Handles />}
    </div>
  );
});
