// An expanded folder card: a miniature board of the sub-folder, read from
// its own document. Cards inside can be moved and resized (saved to the
// sub-folder's document with the usual delay and merge); groups, notes,
// connectors and drawings are shown as they are.
import { useEffect, useMemo, useRef, useState } from 'react';
import { type FileEntry, api } from '../../api';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import {
  type CanvasDocument, CanvasSync, DRAG_THRESHOLD_PX, MIN_CARD, canvasIo, emptyDocument, itemTable, loadCanvasDocument,
} from '../model';
import type { LiveBodyProps } from './LiveBody';
import { MiniCardView, MiniEdges, type Press } from './MiniParts';
import { type MiniCard, miniatureCards, miniatureEntries, miniatureFit } from './miniature';
import './live.css';

export interface FolderBodyProps extends LiveBodyProps {
  /** A double click on a card inside: the outer board's host opens the entry. */
  onOpen?(entry: FileEntry): void;
}

const HEADER = 22;
type Listing = { at: 'loading' } | { at: 'failed'; text: string } | { at: 'ready'; shown: FileEntry[]; more: number };

export function FolderBody(p: FolderBodyProps) {
  if (!p.near || p.detail < 3) return <div className="cv-mini-note" aria-hidden>📁</div>;
  return <Miniature {...p} />;
}

function Miniature({ row, w, h, onOpen }: FolderBodyProps) {
  const dir = row.path;
  const [listing, setListing] = useState<Listing>({ at: 'loading' });
  const [doc, setDoc] = useState<CanvasDocument>(emptyDocument);
  const docRef = useRef(doc);
  docRef.current = doc;
  const sync = useRef<CanvasSync | null>(null);

  useEffect(() => {
    let live = true;
    setListing({ at: 'loading' });
    api.listDir(dir).then(
      (list) => live && setListing({ at: 'ready', ...miniatureEntries(list) }),
      (e: unknown) => live && setListing({ at: 'failed', text: errorText(e) }),
    );
    void loadCanvasDocument(dir, canvasIo).then((loaded) => {
      if (!live) return;
      const s = new CanvasSync(dir, loaded, {
        snapshot: () => docRef.current,
        // The miniature never drops places of entries it does not list.
        listedKeys: () => new Set<string>(),
        apply: (next) => setDoc(next),
        renamed: (from, to) => setDoc((d) => {
          const items = itemTable();
          for (const [k, v] of Object.entries(d.items)) items[k === from ? to : k] = v;
          return { ...d, items };
        }),
      }, canvasIo);
      sync.current = s;
      setDoc(s.document);
    });
    return () => {
      live = false;
      void sync.current?.close();
      sync.current = null;
    };
  }, [dir]);

  const bodyW = w;
  const bodyH = Math.max(0, h - HEADER);
  const cards = useMemo(() => (listing.at === 'ready' ? miniatureCards(listing.shown, doc) : []), [listing, doc]);
  const content = [...cards.map((c) => c.box), ...doc.groups, ...doc.notes, ...doc.draws];
  // Refitted when the listing or the card's size changes, not while cards move inside.
  const fit = useMemo(() => miniatureFit(content, bodyW, bodyH), [listing, bodyW, bodyH, sync.current]); // eslint-disable-line react-hooks/exhaustive-deps

  const scene = useRef<HTMLDivElement>(null);
  const [press, setPress] = useState<Press | null>(null);
  const pressRef = useRef<Press | null>(null);
  /** Screen pixels per miniature pixel, whatever scales the board and the page. */
  const perUnit = () => {
    const el = scene.current?.parentElement;
    return el && el.offsetWidth > 0 ? (el.getBoundingClientRect().width / el.offsetWidth) * fit.scale : fit.scale;
  };
  const commit = (card: MiniCard, done: Press) => {
    const k = perUnit() || 1;
    const dx = (done.cx - done.sx) / k;
    const dy = (done.cy - done.sy) / k;
    const b = card.box;
    const items = itemTable();
    Object.assign(items, docRef.current.items);
    const stored = Object.hasOwn(items, card.key) ? items[card.key] : {};
    items[card.key] = done.kind === 'move'
      ? { ...stored, x: b.x + dx, y: b.y + dy }
      : { ...stored, x: b.x, y: b.y, w: Math.max(MIN_CARD.w, b.w + dx), h: Math.max(MIN_CARD.h, b.h + dy) };
    const updated = { ...docRef.current, items };
    docRef.current = updated;
    setDoc(updated);
    sync.current?.markDirty();
  };

  if (listing.at === 'loading') return <div className="cv-mini-note">{t('불러오는 중…', 'Loading…')}</div>;
  if (listing.at === 'failed') return <div className="cv-mini-note" title={listing.text}>{t('폴더를 읽을 수 없습니다', 'Cannot read folder')}</div>;
  if (cards.length === 0 && doc.groups.length === 0 && doc.notes.length === 0 && doc.draws.length === 0) {
    return <div className="cv-mini-note">{t('빈 폴더', 'Empty folder')}</div>;
  }
  const k = perUnit() || 1;
  return (
    <div className="cv-mini" onPointerDown={(e) => e.stopPropagation()} onWheel={(e) => e.stopPropagation()}>
      <div ref={scene} className="cv-mini-scene" style={{ transform: `translate(${fit.ox}px, ${fit.oy}px) scale(${fit.scale})` }}>
        {doc.groups.map((g) => (
          <div key={g.id} className="cv-mini-group" style={{ left: g.x, top: g.y, width: g.w, height: g.h, borderColor: g.color }}>
            <div className="label">{g.label || t('그룹', 'Group')}</div>
          </div>
        ))}
        <MiniEdges doc={doc} cards={cards} />
        {cards.map((c) => (
          <MiniCardView key={c.key} card={c} press={press?.key === c.key ? press : null} perUnit={k}
            onPress={(next) => { pressRef.current = next; setPress(next); }}
            onMove={(cx, cy) => {
              const cur = pressRef.current;
              if (!cur) return;
              const moved = cur.moved || Math.abs(cx - cur.sx) + Math.abs(cy - cur.sy) >= DRAG_THRESHOLD_PX;
              const next = { ...cur, cx, cy, moved };
              pressRef.current = next;
              setPress(next);
            }}
            onRelease={() => {
              const cur = pressRef.current;
              pressRef.current = null;
              setPress(null);
              if (cur?.moved) commit(c, cur);
            }}
            onOpen={() => onOpen?.(c.entry)} />
        ))}
        {doc.notes.map((n) => (
          <div key={n.id} className="cv-mini-memo" style={{ left: n.x, top: n.y, width: n.w, height: n.h, borderColor: n.color }}>{n.text}</div>
        ))}
      </div>
      {listing.more > 0 && <div className="cv-mini-more">{t('…외 {n}개', '…and {n} more', { n: listing.more })}</div>}
    </div>
  );
}
