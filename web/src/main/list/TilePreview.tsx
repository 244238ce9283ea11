// The picture a document carries (a SketchUp model's preview) on its tile,
// asked once per file version through the page's cache; until it is known,
// and when the file has none, the tile keeps the file's icon.
import { type ReactNode, memo, useEffect, useState } from 'react';
import { storedPreviews } from '../../caches/previews';
import type { Row } from '../types';

type PreviewSource = Pick<typeof storedPreviews, 'get'>;

export const TilePreview = memo(function TilePreview(props: { row: Row; icon: ReactNode; cache?: PreviewSource }) {
  const { row } = props;
  const cache = props.cache ?? storedPreviews;
  const [src, setSrc] = useState<string | null>(() => {
    const answer = cache.get(row.path, row.ext, row.size, row.modified);
    return answer instanceof Promise ? null : answer;
  });

  useEffect(() => {
    let live = true;
    const answer = cache.get(row.path, row.ext, row.size, row.modified);
    if (answer instanceof Promise) {
      setSrc(null);
      answer.then((s) => live && setSrc(s));
    } else {
      setSrc(answer);
    }
    return () => {
      live = false;
    };
  }, [cache, row.path, row.ext, row.size, row.modified]);

  if (!src) return <>{props.icon}</>;
  return <img className="tile-preview" src={src} loading="lazy" decoding="async" alt="" draggable={false} />;
});
