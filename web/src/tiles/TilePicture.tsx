// The picture of an image tile: a reduced copy from the back end's thumbnail
// cache when the file is large (asked once per file version through the
// page's thumbnail cache), the file itself when it is small. The tile shows
// the picture's own size once it is known. A file without a picture (a paint
// document that keeps no preview) shows its fallback, the file's icon.
import { type ReactNode, memo, useEffect, useState } from 'react';
import { type Thumb, thumbCache } from '../caches/thumbs';
import type { Row } from '../main/types';

type ThumbSource = Pick<typeof thumbCache, 'get'>;

function known(answer: Thumb | Promise<Thumb>): Thumb | null {
  return answer instanceof Promise ? null : answer;
}

export const TilePicture = memo(function TilePicture(props: { row: Row; cache?: ThumbSource; fallback?: ReactNode }) {
  const { row } = props;
  const cache = props.cache ?? thumbCache;
  const [thumb, setThumb] = useState<Thumb | null>(() => known(cache.get(row.path, row.ext, row.size, row.modified)));
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);

  useEffect(() => {
    let live = true;
    const answer = cache.get(row.path, row.ext, row.size, row.modified);
    if (answer instanceof Promise) {
      setThumb(null);
      answer.then((t) => live && setThumb(t));
    } else {
      setThumb(answer);
    }
    setNatural(null);
    return () => {
      live = false;
    };
  }, [cache, row.path, row.ext, row.size, row.modified]);

  if (!thumb) return <span className="tile-wait" />;
  if (thumb.src === null) return <>{props.fallback ?? null}</>;
  // A thumbnail's own pixels are not the picture's: only the direct file's are.
  const w = thumb.w ?? natural?.w;
  const h = thumb.h ?? natural?.h;
  return (
    <>
      <img
        src={thumb.src}
        loading="lazy"
        decoding="async"
        alt=""
        draggable={false}
        onLoad={thumb.w === null ? (e) => setNatural({ w: e.currentTarget.naturalWidth, h: e.currentTarget.naturalHeight }) : undefined}
      />
      {w && h ? <span className="tile-dim">{`${w}×${h}`}</span> : null}
    </>
  );
});
