// Tiles whose picture is rendered in the page or kept by the back end: PDF
// first pages, paint documents, 3D models, video frames, web shortcuts, a
// folder's first picture; audio files show their length. Until a picture
// arrives (and when none comes) the tile shows the file's icon.
import { type ReactNode, useEffect, useState } from 'react';
import { api } from '../api/api';
import { formatDuration } from '../api/format';
import type { FileEntry } from '../api/records';
import { thumbCache } from '../caches/thumbs';
import { kindOfName } from '../fileKinds';
import { extOf } from '../paths';
import { fileUrl } from '../shell';
import { diskFind, diskOn, diskPut, tileKey } from '../makers/disk';
import { cachedModelThumb, renderModelThumb } from '../makers/model';
import { cachedPdfThumb, renderPdfThumb } from '../makers/pdf';
import {
  type PaintPicture, cachedPsdFull, cachedPsdThumb, psdThumbPixelWidth, psdWantsFull, renderPsdFull, renderPsdThumb,
} from '../makers/psd';
import { KeyedMemo } from '../makers/memo';
import { MediaPlayer } from '../viewers/mediaSource';
import type { Row } from '../main/types';
import { useAnswer } from './useAnswer';

export interface TileProps {
  row: Row;
  icon: ReactNode;
  size: number;
  onNatural?(w: number, h: number): void;
  /** Text tiles the user may scroll (a canvas card that asks for it). */
  scrollable?: boolean;
}

function Picture({ src, label, icon, testId, onNatural }: { src: string | null | undefined; label?: string; icon: ReactNode; testId: string; onNatural?(w: number, h: number): void }) {
  const [broken, setBroken] = useState(false);
  useEffect(() => setBroken(false), [src]);
  if (!src || broken) return <>{icon}</>;
  return (
    <>
      <img className="tile-made" src={src} alt="" draggable={false} data-testid={testId} onError={() => setBroken(true)}
        onLoad={(e) => onNatural?.(e.currentTarget.naturalWidth, e.currentTarget.naturalHeight)} />
      {label ? <span className="tile-dim">{label}</span> : null}
    </>
  );
}

export function PdfTile({ row, icon, onNatural }: TileProps) {
  const key = tileKey(row.path, row.modified);
  const src = useAnswer(key, () => cachedPdfThumb(key), () => renderPdfThumb(row.path, key));
  return <Picture src={src} icon={icon} testId="tile-pdf" onNatural={onNatural} />;
}

/** A paint document's tile; `size` is its width on screen. */
export function PsdTile({ row, icon, size, onNatural }: TileProps) {
  const key = tileKey(row.path, row.modified);
  const thumb = useAnswer(key, () => cachedPsdThumb(key), () => renderPsdThumb(row.path, key, row.modified, row.size));
  const [thumbWidth, setThumbWidth] = useState(0);
  useEffect(() => setThumbWidth(0), [key]);
  // Shown much larger than the thumbnail's own pixels: the full view's picture instead.
  const shownWide = thumb ? psdWantsFull(size, psdThumbPixelWidth(thumb, thumbWidth)) : false;
  const [full, setFull] = useState<PaintPicture | null>(null);
  useEffect(() => {
    if (!shownWide) return;
    let live = true;
    const known = cachedPsdFull(key);
    if (known !== undefined) setFull(known);
    else renderPsdFull(row.path, key, row.size, row.modified).then((p) => live && setFull(p), () => undefined);
    return () => {
      live = false;
    };
  }, [shownWide, key]);
  const picture = (shownWide && full) || thumb;
  const natural = (w: number, h: number) => {
    if (picture === thumb) setThumbWidth(w);
    onNatural?.(w, h);
  };
  return <Picture src={picture?.src} label={thumb?.label} icon={icon} testId="tile-psd" onNatural={natural} />;
}

export function ModelTile({ row, icon, onNatural }: TileProps) {
  const key = tileKey(row.path, row.modified);
  const src = useAnswer(key, () => cachedModelThumb(key), () => renderModelThumb(row.path, row.ext, key, row.size));
  return <Picture src={src} icon={icon} testId="tile-model" onNatural={onNatural} />;
}

const framesTaken = new Set<string>();
const videoFrames = new KeyedMemo<{ src: string; label: string } | null>();

/** The stored frame of a video, else the video itself at 0.5 s (whose frame then goes to the disk cache). */
export function VideoTile({ row, icon, onNatural }: TileProps) {
  const key = tileKey(row.path, row.modified);
  const stored = useAnswer(key, () => videoFrames.peek(key), () => videoFrames.get(key, async () => diskFind(`vid:${key}`).then((f) => f && { src: f.src, label: f.meta ?? '' }), null));
  const [label, setLabel] = useState('');
  if (stored === undefined) return <>{icon}</>;
  if (stored) return <Picture src={stored.src} label={stored.label} icon={icon} testId="tile-video-frame" onNatural={onNatural} />;
  const meta = (e: React.SyntheticEvent<HTMLVideoElement>) => {
    const v = e.currentTarget;
    const duration = formatDuration(v.duration);
    setLabel(`${v.videoWidth}×${v.videoHeight}${duration ? ` · ${duration}` : ''}`);
    onNatural?.(v.videoWidth, v.videoHeight);
  };
  const ready = (e: React.SyntheticEvent<HTMLVideoElement>) => {
    const v = e.currentTarget;
    if (!diskOn() || framesTaken.has(key) || v.readyState < 2 || v.videoWidth === 0) return;
    framesTaken.add(key);
    const scale = Math.min(1, 512 / Math.max(v.videoWidth, v.videoHeight));
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(v.videoWidth * scale));
    canvas.height = Math.max(1, Math.round(v.videoHeight * scale));
    try {
      canvas.getContext('2d')!.drawImage(v, 0, 0, canvas.width, canvas.height);
      const info = `${v.videoWidth}×${v.videoHeight}${formatDuration(v.duration) ? ` · ${formatDuration(v.duration)}` : ''}`;
      void diskPut(`vid:${key}`, canvas.toDataURL('image/jpeg', 0.85), info);
    } catch {
      // A frame that cannot be drawn is simply not stored.
    }
  };
  return (
    <>
      <MediaPlayer path={row.path} kind="video" fragment="#t=0.5" failed={icon} className="tile-made" muted playsInline preload="metadata"
        data-testid="tile-video" onLoadedMetadata={meta} onLoadedData={ready} onSeeked={ready} />
      {label ? <span className="tile-dim">{label}</span> : null}
    </>
  );
}

export function AudioTile({ row, icon }: TileProps) {
  const [label, setLabel] = useState('');
  return (
    <>
      {icon}
      <MediaPlayer path={row.path} kind="audio" failed={null} preload="metadata" hidden
        onLoadedMetadata={(e) => setLabel(formatDuration(e.currentTarget.duration))} />
      {label ? <span className="tile-dim" data-testid="tile-audio">{label}</span> : null}
    </>
  );
}

const shortcuts = new KeyedMemo<string | null>();

export function UrlTile({ row, icon, onNatural }: TileProps) {
  const key = tileKey(row.path, row.modified);
  const on = diskOn();
  const src = useAnswer(`${key}|${on}`, () => (on ? shortcuts.peek(key) : null), () => shortcuts.get(key, async () => {
    const path = await api.urlThumb(row.path, row.modified) as string | null;
    return path ? fileUrl(path) : null;
  }, null));
  return <Picture src={src} icon={icon} testId="tile-url" onNatural={onNatural} />;
}

const folderPictures = new KeyedMemo<string | null>();
const collator = new Intl.Collator(undefined, { numeric: true });

/** The first picture of a folder (not hidden, by name in locale order). */
export function FolderTile({ row, icon, onNatural }: TileProps) {
  const src = useAnswer(row.path, () => folderPictures.peek(row.path), () => folderPictures.get(row.path, async () => {
    const entries = await api.listDir(row.path) as FileEntry[];
    const first = entries.filter((e) => !e.isDir && !e.hidden && kindOfName(e.name)?.picture !== undefined)
      .sort((a, b) => collator.compare(a.name, b.name))[0];
    if (!first) return null;
    return (await thumbCache.get(first.path, extOf(first.name), first.size, first.modified)).src;
  }, null));
  return <Picture src={src} icon={icon} testId="tile-folder" onNatural={onNatural} />;
}
