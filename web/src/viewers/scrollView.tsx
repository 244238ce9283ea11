// The scroll view: the folder's images from the current one on, stacked top to
// bottom and loaded four at a time as the reader nears the end.
import { useEffect, useRef, useState } from 'react';
import { fileUrl } from '../api';
import { t } from '../i18n/lang';
import { getRaw, setRaw } from '../settings/storage';
import type { ViewerNav } from './nav';

const SWITCH_KEY = 'vq-viewer-scrollview';
const BATCH = 4;
const PRELOAD_MARGIN = 600;
const SYNC_LINE = 40;

type Entry = { path: string; name: string };

/** The shared on/off switch of every viewer and window. */
export function useScrollViewSwitch(): [boolean, (on: boolean) => void] {
  const [on, setOn] = useState(() => getRaw(SWITCH_KEY) === '1');
  return [on, (v) => {
    setRaw(SWITCH_KEY, v ? '1' : '0');
    setOn(v);
  }];
}

/** The images from the current one to the end, when the host lists images and the current one is among them. */
export function scrollList(nav: ViewerNav | undefined, path: string): Entry[] | null {
  const images = nav?.images;
  if (!images) return null;
  const at = images.findIndex((e) => e.path === path);
  return at < 0 ? null : images.slice(at);
}

export function ScrollView({ list, onTop }: { list: Entry[]; onTop(path: string): void }) {
  const [shown, setShown] = useState(BATCH);
  const [settled, setSettled] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const marker = useRef<HTMLDivElement>(null);
  const top = useRef(list[0]?.path ?? '');
  const visible = list.slice(0, shown);
  const allSettled = settled >= visible.length;
  const atEnd = shown >= list.length;

  useEffect(() => {
    const root = box.current;
    const end = marker.current;
    if (!allSettled || atEnd || !root || !end || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver((seen) => {
      if (seen.some((s) => s.isIntersecting)) setShown((n) => n + BATCH);
    }, { root, rootMargin: `0px 0px ${PRELOAD_MARGIN}px 0px` });
    io.observe(end);
    return () => io.disconnect();
  }, [allSettled, atEnd, shown]);

  function scrolled() {
    const root = box.current;
    if (!root) return;
    const line = root.getBoundingClientRect().top + SYNC_LINE;
    const imgs = Array.from(root.querySelectorAll<HTMLImageElement>('img[data-path]'));
    const first = imgs.find((img) => img.getBoundingClientRect().bottom > line);
    const p = first?.dataset.path;
    if (p && p !== top.current) {
      top.current = p;
      onTop(p);
    }
  }

  const done = () => setSettled((n) => n + 1);
  return (
    <div ref={box} className="viewer-scroll" data-testid="viewer-scroll" onScroll={scrolled}>
      {visible.map((e) => (
        <img key={e.path} src={fileUrl(e.path)} alt={e.name} data-path={e.path} draggable={false} onLoad={done} onError={done} />
      ))}
      <div ref={marker} className="viewer-scroll-end" data-testid="viewer-scroll-end">
        {atEnd ? t('마지막 이미지', 'End of images') : ''}
      </div>
    </div>
  );
}
