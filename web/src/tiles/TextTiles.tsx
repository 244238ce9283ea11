// Tiles that show a file's first bytes: Markdown rendered small, code
// highlighted, a table of a CSV file's first rows, plain text.
import type { ReactNode } from 'react';
import { tileKey } from '../makers/disk';
import { type TextTileKind, cachedTextTile, textTile } from './textTileHtml';
import type { Row } from '../main/types';
import { useAnswer } from './useAnswer';

/** `scrollable`: the host lets the user scroll the tile (else it shows the start and ignores the pointer). */
export function TextTile({ row, icon, kind, scrollable = false }: { row: Row; icon: ReactNode; kind: TextTileKind; scrollable?: boolean }) {
  const key = tileKey(row.path, row.modified);
  const html = useAnswer(`${kind}|${key}`, () => cachedTextTile(kind, key), () => textTile(kind, row.path, row.ext.toLowerCase(), key));
  if (!html) return <>{icon}</>;
  // The markup is made from escaped text, or cleaned by the page's sanitiser (Markdown).
  return (
    <div className={`tile-text tile-${kind}${scrollable ? ' tile-scroll' : ''}`} data-testid={`tile-${kind}`}
      dangerouslySetInnerHTML={{ __html: html }} />
  );
}
