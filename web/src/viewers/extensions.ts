// File kinds by extension, shared by routing, thumbnails and archives.

const set = (...xs: string[]) => new Set(xs);

export const IMAGE_EXTS = set('png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'ico', 'svg', 'avif');
export const AUDIO_EXTS = set('mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a', 'wma', 'opus');
export const VIDEO_EXTS = set('mp4', 'avi', 'mkv', 'mov', 'webm', 'm4v', 'wmv', 'flv', 'mpg', 'mpeg');
export const PAINT_EXTS = set('psd', 'psb', 'clip');
export const BOARD_EXTS = set('pur');
export const HWP_EXTS = set('hwp', 'hwpx');
export const WORD_EXTS = set('docx', 'docm');
export const POWERPOINT_EXTS = set('pptx', 'pptm');
export const CANVAS_EXTS = set('vcanvas');
export const WEB_EXTS = set('html', 'htm', 'xhtml');
export const FONT_EXTS = set('ttf', 'otf', 'woff', 'woff2');
export const MARKDOWN_EXTS = set('md', 'markdown', 'mkd', 'mdown', 'mdx');
export const DRAWING_EXTS = set('excalidraw');
export const MODEL_EXTS = set('stl', 'obj', '3mf', 'dae', '3ds', 'fbx', 'glb', 'gltf', 'skp', 'blend');
export const TABLE_EXTS = set('csv', 'tsv');
export const SHEET_EXTS = set('xlsx', 'xlsm', 'xls');
export const SETTINGS_EXTS = set('ini', 'cfg', 'conf', 'properties', 'env', 'toml');
export const PLAIN_TEXT_EXTS = set('txt', 'text', 'log', ...SETTINGS_EXTS);
export const BATCH_EXTS = set('bat', 'cmd');
export const CODE_EXTS = set('js', 'ts', 'tsx', 'jsx', 'rs', 'py', 'c', 'cpp', 'h', 'hpp', 'cs', 'java', 'go', 'json',
  'xml', 'yml', 'yaml', 'toml', 'html', 'css', 'scss', 'sh', 'ps1', 'bat', 'lua', 'sql');

export const ARCHIVE_EXTS = set('zip', 'skill', '7z', 'rar', 'tar', 'gz', 'bz2', 'xz', 'cab', 'iso');
export const TEXT_LIKE_EXTS = new Set([...PLAIN_TEXT_EXTS, ...SETTINGS_EXTS, ...MARKDOWN_EXTS, ...CODE_EXTS, ...TABLE_EXTS]);

/** Lower-cased text after the last dot, unless that dot starts the name. */
export function extOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export function isDotEnvName(name: string): boolean {
  const n = name.toLowerCase();
  return n === '.env' || n.startsWith('.env.');
}

export function mediaKind(ext: string): 'audio' | 'video' | null {
  if (AUDIO_EXTS.has(ext)) return 'audio';
  if (VIDEO_EXTS.has(ext)) return 'video';
  return null;
}
