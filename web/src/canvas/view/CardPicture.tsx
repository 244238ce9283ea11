// What a file card shows above its name: the tile preview of its kind, only
// while the card is near the view (else the icon), with video and 3D tiles
// only from 48 screen pixels; image cards show the file itself when drawn
// wider than 480 screen pixels, and report the picture's natural size.
import { type ReactNode, memo, useEffect, useState } from 'react';
import { thumbCache } from '../../caches/thumbs';
import { TileBody } from '../../tiles';
import type { Row } from '../../main/types';
import { fileUrl } from '../../shell';
import { IMAGE_EXTS, MODEL_EXTS, VIDEO_EXTS } from '../../viewers/extensions';
import type { Detail } from './culling';

interface PictureProps {
  row: Row;
  icon: ReactNode;
  size: number;
  detail: Detail;
  near: boolean;
  onNatural?(w: number, h: number): void;
}

function ImagePicture({ row, icon, full, onNatural }: { row: Row; icon: ReactNode; full: boolean; onNatural?(w: number, h: number): void }) {
  const [src, setSrc] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    const answer = thumbCache.get(row.path, row.ext, row.size, row.modified);
    const take = (t: { src: string | null; w: number | null; h: number | null }) => {
      if (!live) return;
      setSrc(t.src);
      if (t.w && t.h) onNatural?.(t.w, t.h);
    };
    if (answer instanceof Promise) answer.then(take, () => live && setSrc(null));
    else take(answer);
    return () => {
      live = false;
    };
  }, [row.path, row.size, row.modified]);
  const shown = full ? fileUrl(row.path) : src;
  if (shown === null) return <>{icon}</>;
  if (shown === undefined) return <span className="tile-wait" />;
  return (
    <img src={shown} alt="" draggable={false} decoding="async" data-testid={full ? 'cv-full-image' : 'cv-image'}
      onLoad={(e) => !full && onNatural?.(e.currentTarget.naturalWidth, e.currentTarget.naturalHeight)} />
  );
}

export const CardPicture = memo(function CardPicture(p: PictureProps) {
  const ext = p.row.ext.toLowerCase();
  if (!p.near || p.row.isUp) return <>{p.icon}</>;
  if (!p.row.isDir && IMAGE_EXTS.has(ext)) return <ImagePicture row={p.row} icon={p.icon} full={p.detail >= 4} onNatural={p.onNatural} />;
  if ((VIDEO_EXTS.has(ext) || MODEL_EXTS.has(ext)) && p.detail < 3) return <>{p.icon}</>;
  return <TileBody row={p.row} icon={p.icon} size={p.size} />;
});
