// Extension sets read off the table of file kinds (fileKinds.ts), for the
// places that list or test a whole group: the settings page of preview
// overrides, context menus, canvas cards.
import { extIs, extsWhere } from '../fileKinds';

export { extOf } from '../paths';
export { isDotEnvName } from '../fileKinds';

export const IMAGE_EXTS = extsWhere((k) => k.view === 'image');
export const AUDIO_EXTS = extsWhere((k) => k.view === 'audio');
export const VIDEO_EXTS = extsWhere((k) => k.view === 'video');
export const PAINT_EXTS = extsWhere((k) => k.view === 'paint');
export const BOARD_EXTS = extsWhere((k) => k.view === 'board');
export const HWP_EXTS = extsWhere((k) => k.view === 'hwp');
export const WORD_EXTS = extsWhere((k) => k.view === 'docx');
export const POWERPOINT_EXTS = extsWhere((k) => k.view === 'pptx');
export const WEB_EXTS = extsWhere((k) => k.view === 'html');
export const FONT_EXTS = extsWhere((k) => k.view === 'font');
export const MARKDOWN_EXTS = extsWhere((k) => k.view === 'markdown');
export const DRAWING_EXTS = extsWhere((k) => k.view === 'excalidraw');
export const MODEL_EXTS = extsWhere((k) => k.view === 'model');
export const TABLE_EXTS = extsWhere((k) => k.view === 'csv');
export const SHEET_EXTS = extsWhere((k) => k.view === 'xlsx');
/** Files the editor opens as plain text or settings. */
export const EDITED_EXTS = extsWhere((k) => k.view === 'plain' || k.view === 'settings');
/** Files highlighted as source code (some are shown by another view first). */
export const CODE_EXTS = extsWhere((k) => k.tile === 'code');
export const ARCHIVE_EXTS = extsWhere((k) => k.archiveFormat !== undefined);

export function mediaKind(ext: string): 'audio' | 'video' | null {
  if (extIs(ext, (k) => k.view === 'audio')) return 'audio';
  if (extIs(ext, (k) => k.view === 'video')) return 'video';
  return null;
}
