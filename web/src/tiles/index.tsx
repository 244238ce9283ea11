// Which tile shows a file in the thumbnail view: the maker its kind names in
// the table of file kinds; files of no maker keep their icon.
import type { ReactNode } from 'react';
import { type TileMaker, kindOfExt } from '../fileKinds';
import { TilePicture } from './TilePicture';
import { AudioTile, FolderTile, ModelTile, PdfTile, PsdTile, type TileProps, UrlTile, VideoTile } from './PictureTiles';
import { TextTile } from './TextTiles';

const TILES: Record<TileMaker, (p: TileProps) => ReactNode> = {
  picture: (p) => <TilePicture row={p.row} fallback={p.icon} />,
  paint: (p) => <PsdTile {...p} />,
  pdf: (p) => <PdfTile {...p} />,
  model: (p) => <ModelTile {...p} />,
  video: (p) => <VideoTile {...p} />,
  audio: (p) => <AudioTile {...p} />,
  shortcut: (p) => <UrlTile {...p} />,
  markdown: (p) => <TextTile row={p.row} icon={p.icon} kind="markdown" scrollable={p.scrollable} />,
  table: (p) => <TextTile row={p.row} icon={p.icon} kind="csv" />,
  code: (p) => <TextTile row={p.row} icon={p.icon} kind="code" />,
  text: (p) => <TextTile row={p.row} icon={p.icon} kind="text" />,
};

/** The tile of a local row, or its icon alone. */
export function TileBody(p: TileProps): ReactNode {
  if (p.row.isUp) return p.icon;
  if (p.row.isDir) return <FolderTile {...p} />;
  const maker = kindOfExt(p.row.ext)?.tile;
  return maker ? TILES[maker](p) : p.icon;
}
