// The table of file kinds: for each kind, the extensions it claims and what
// the page does with such a file: the view that shows it, the tile maker that
// draws it in the thumbnail view, whether the page shows the file itself as a
// picture, which conversion reads it, the glyph that stands for it. Views,
// tiles, the quick preview, conversion and icons ask here; none keeps an
// extension list of its own. An extension belongs to one row at most (a test
// checks), so the rows' order decides nothing.
import { extOf } from './paths';

/** How the viewer shows a file: a viewer kind, or the form of one (media as audio or video, the editor as settings or plain text). */
export type ViewRoute =
  | 'image' | 'pdf' | 'audio' | 'video' | 'icns' | 'paint' | 'board' | 'hwp' | 'docx' | 'pptx' | 'canvas' | 'html' | 'font'
  | 'markdown' | 'excalidraw' | 'model' | 'csv' | 'xlsx' | 'settings' | 'plain' | 'code';

/** The maker of a file's tile in the thumbnail view. */
export type TileMaker = 'picture' | 'paint' | 'pdf' | 'model' | 'video' | 'audio' | 'shortcut' | 'markdown' | 'table' | 'code' | 'text';

/** The built-in glyph of a file where no system icon stands for it. */
export type FileGlyph = 'image' | 'code' | 'archive' | 'program' | 'file';

export interface FileKind {
  readonly id: string;
  /** Lower case, without the dot. */
  readonly exts: readonly string[];
  readonly view?: ViewRoute;
  readonly tile?: TileMaker;
  /** Default 'file'. */
  readonly glyph?: FileGlyph;
  /**
   * The page shows the file itself as a picture; 'reduced': large files are
   * shown through the back end's smaller copy, 'as-is': always the file
   * (animated, vector, or small by nature).
   */
  readonly picture?: 'reduced' | 'as-is';
  /** A paint document's picture: the composite the page renders, or only the preview the file keeps. */
  readonly paint?: 'composite' | 'stored';
  /** The picture may go to the system clipboard as an image. */
  readonly clipboard?: true;
  /** The conversion that takes it as a source. */
  readonly converts?: 'image' | 'video';
  /** Its content is text worth copying whole. */
  readonly text?: true;
  /** An archive; 'zip' is one the page lists itself. */
  readonly archiveFormat?: 'zip' | 'packed';
  /** The name the settings page lists a fixed view under (rows of one name are listed together). */
  readonly label?: readonly [ko: string, en: string];
}

const PICTURE = { view: 'image', tile: 'picture', glyph: 'image', converts: 'image' } as const;
const PAINT = { view: 'paint', tile: 'paint' } as const;
const CODE = { view: 'code', tile: 'code', glyph: 'code', text: true } as const;
const TEXT = { tile: 'text', text: true } as const;
const packed = (id: string): FileKind => ({ id, exts: [id], glyph: 'archive', archiveFormat: 'packed' });

const WEB_PAGE = ['웹 문서(렌더/소스)', 'Web page (rendered/source)'] as const;

/** The kinds; those with a label in the order the settings page lists them. */
export const FILE_KINDS: readonly FileKind[] = [
  { id: 'raster', exts: ['png', 'jpg', 'jpeg', 'webp', 'bmp'], ...PICTURE, picture: 'reduced', clipboard: true },
  { id: 'animated', exts: ['gif'], ...PICTURE, picture: 'as-is', clipboard: true },
  { id: 'icon', exts: ['ico'], ...PICTURE, picture: 'as-is', clipboard: true },
  { id: 'vector', exts: ['svg'], ...PICTURE, picture: 'as-is' },
  { id: 'avif', exts: ['avif'], ...PICTURE, picture: 'as-is' },
  { id: 'pdf', exts: ['pdf'], view: 'pdf', tile: 'pdf' },
  { id: 'audio', exts: ['mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a', 'wma', 'opus'], view: 'audio', tile: 'audio', converts: 'video' },
  {
    id: 'video', exts: ['mp4', 'avi', 'mkv', 'mov', 'webm', 'm4v', 'wmv', 'flv', 'mpg', 'mpeg'],
    view: 'video', tile: 'video', converts: 'video',
  },
  { id: 'markdown', exts: ['md', 'markdown', 'mkd', 'mdown', 'mdx'], view: 'markdown', tile: 'markdown', text: true },
  { id: 'table', exts: ['csv', 'tsv'], view: 'csv', tile: 'table', text: true },
  { id: 'settings', exts: ['ini', 'cfg', 'conf', 'properties', 'env'], view: 'settings', ...TEXT },
  { id: 'toml', exts: ['toml'], ...CODE, view: 'settings' },
  { id: 'plain', exts: ['txt', 'text', 'log'], view: 'plain', ...TEXT },
  { id: 'batch', exts: ['bat'], ...CODE, view: 'plain' },
  { id: 'command', exts: ['cmd'], view: 'plain' },
  {
    id: 'code', exts: ['js', 'ts', 'tsx', 'jsx', 'rs', 'py', 'c', 'cpp', 'h', 'hpp', 'cs', 'java', 'go', 'json', 'xml', 'yml', 'yaml',
      'css', 'scss', 'sh', 'ps1', 'lua', 'sql'],
    ...CODE,
  },
  { id: 'sheet', exts: ['xlsx', 'xlsm', 'xls'], view: 'xlsx', label: ['스프레드시트', 'Spreadsheet'] },
  {
    id: 'model', exts: ['stl', 'obj', '3mf', 'dae', '3ds', 'fbx', 'glb', 'gltf', 'skp', 'blend'], view: 'model', tile: 'model',
    label: ['3D 모델', '3D model'],
  },
  { id: 'font', exts: ['ttf', 'otf', 'woff', 'woff2'], view: 'font', label: ['글꼴', 'Font'] },
  { id: 'psd', exts: ['psd', 'psb'], ...PAINT, paint: 'composite', label: ['Photoshop (PSD)', 'Photoshop (PSD)'] },
  // Painted like a PSD; a picture conversion renders its canvas.
  { id: 'clip', exts: ['clip'], ...PAINT, paint: 'stored', converts: 'image', label: ['CLIP STUDIO (CLIP)', 'CLIP STUDIO (CLIP)'] },
  { id: 'board', exts: ['pur'], view: 'board', converts: 'image', label: ['PureRef', 'PureRef'] },
  { id: 'hwp', exts: ['hwp', 'hwpx'], view: 'hwp', label: ['한글(HWP)', 'Hangul (HWP)'] },
  { id: 'word', exts: ['docx', 'docm'], view: 'docx', label: ['워드(DOCX)', 'Word (DOCX)'] },
  { id: 'powerpoint', exts: ['pptx', 'pptm'], view: 'pptx', label: ['파워포인트(PPTX)', 'PowerPoint (PPTX)'] },
  // Shown rendered, also tiled and marked as source code.
  { id: 'html', exts: ['html'], ...CODE, view: 'html', label: WEB_PAGE },
  { id: 'web', exts: ['htm', 'xhtml'], view: 'html', label: WEB_PAGE },
  { id: 'excalidraw', exts: ['excalidraw'], view: 'excalidraw', label: ['Excalidraw', 'Excalidraw'] },
  { id: 'icns', exts: ['icns'], view: 'icns', label: ['Apple 아이콘 (ICNS)', 'Apple icon (ICNS)'] },
  { id: 'canvas', exts: ['vcanvas'], view: 'canvas' },
  { id: 'zip', exts: ['zip'], glyph: 'archive', archiveFormat: 'zip' },
  ...['skill', '7z', 'rar', 'tar', 'gz', 'bz2', 'xz', 'cab', 'iso'].map(packed),
  { id: 'program', exts: ['exe', 'msi', 'dll'], glyph: 'program' },
  { id: 'shortcut', exts: ['url', 'webloc'], tile: 'shortcut' },
];

/** ".env" and ".env.<anything>": settings files by their name (the view and the text test honour it). */
export function isDotEnvName(name: string): boolean {
  const n = name.toLowerCase();
  return n === '.env' || n.startsWith('.env.');
}

const BY_EXT = new Map(FILE_KINDS.flatMap((kind) => kind.exts.map((ext) => [ext, kind] as const)));

/** The kind of an extension (any letter case, no dot); undefined for none. */
export function kindOfExt(ext: string): FileKind | undefined {
  return BY_EXT.get(ext.toLowerCase());
}

/** The kind of a file by its name's extension. */
export function kindOfName(name: string): FileKind | undefined {
  return kindOfExt(extOf(name));
}

/** The extensions of every kind that passes `test`. */
export function extsWhere(test: (kind: FileKind) => boolean): ReadonlySet<string> {
  return new Set(FILE_KINDS.filter(test).flatMap((kind) => kind.exts));
}

/** Whether a file of this extension is of a kind that passes `test`. */
export function extIs(ext: string, test: (kind: FileKind) => boolean): boolean {
  const kind = kindOfExt(ext);
  return kind !== undefined && test(kind);
}
