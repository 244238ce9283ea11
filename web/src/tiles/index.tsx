// Which tile shows a file in the thumbnail view: one row per kind, by
// extension; files of no kind here keep their icon.
import type { ReactNode } from 'react';
import {
  AUDIO_EXTS, CODE_EXTS, IMAGE_EXTS, MARKDOWN_EXTS, MODEL_EXTS, PAINT_EXTS, PLAIN_TEXT_EXTS, TABLE_EXTS, VIDEO_EXTS,
} from '../viewers/extensions';
import { TilePicture } from './TilePicture';
import type { Row } from '../main/types';
import { AudioTile, FolderTile, ModelTile, PdfTile, PsdTile, type TileProps, UrlTile, VideoTile } from './PictureTiles';
import { TextTile } from './TextTiles';

const URL_EXTS = new Set(['url', 'webloc']);

const TILES: [(ext: string) => boolean, (p: TileProps) => ReactNode][] = [
  [(e) => IMAGE_EXTS.has(e), (p) => <TilePicture row={p.row} fallback={p.icon} />],
  [(e) => PAINT_EXTS.has(e), (p) => <PsdTile {...p} />],
  [(e) => e === 'pdf', (p) => <PdfTile {...p} />],
  [(e) => MODEL_EXTS.has(e), (p) => <ModelTile {...p} />],
  [(e) => VIDEO_EXTS.has(e), (p) => <VideoTile {...p} />],
  [(e) => AUDIO_EXTS.has(e), (p) => <AudioTile {...p} />],
  [(e) => URL_EXTS.has(e), (p) => <UrlTile {...p} />],
  [(e) => MARKDOWN_EXTS.has(e), (p) => <TextTile row={p.row} icon={p.icon} kind="markdown" scrollable={p.scrollable} />],
  [(e) => TABLE_EXTS.has(e), (p) => <TextTile row={p.row} icon={p.icon} kind="csv" />],
  [(e) => CODE_EXTS.has(e), (p) => <TextTile row={p.row} icon={p.icon} kind="code" />],
  [(e) => PLAIN_TEXT_EXTS.has(e), (p) => <TextTile row={p.row} icon={p.icon} kind="text" />],
];

/** The tile of a local row, or its icon alone. */
export function TileBody(p: TileProps): ReactNode {
  if (p.row.isUp) return p.icon;
  if (p.row.isDir) return <FolderTile {...p} />;
  const ext = p.row.ext.toLowerCase();
  const tile = TILES.find(([claims]) => claims(ext));
  return tile ? tile[1](p) : p.icon;
}
