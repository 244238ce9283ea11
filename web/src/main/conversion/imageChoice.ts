// The picture conversion dialog's choices and what follows from them: the
// targets, when ffmpeg is needed, which fields show, whether Convert may run,
// the resize sent and the names the preview shows.
import { stemOf } from '../../paths';
import type { Resize } from '../../api/records';
import { kindOfExt } from '../../fileKinds';
import type { Row } from '../types';

export const IMAGE_TARGETS: readonly (readonly [string, string])[] = [
  ['png', 'PNG'], ['jpeg', 'JPG'], ['webp', 'WEBP'], ['gif', 'GIF'], ['bmp', 'BMP'], ['ico', 'ICO'], ['avif', 'AVIF'], ['webm', 'WEBM'],
];

export const ICON_SIZES = [16, 32, 48, 64, 128, 256] as const;

const extOf = (r: Row) => r.ext.toLowerCase();
/** A source of the picture conversion, as the table of file kinds says. */
export const isPictureFile = (r: Row) => !r.isDir && kindOfExt(r.ext)?.converts === 'image';
export const isBoard = (r: Row) => kindOfExt(r.ext)?.view === 'board';
const anyAvif = (rows: readonly Row[]) => rows.some((r) => extOf(r) === 'avif');

export type ResizeMode = 'none' | 'percent' | 'max';
export type PurMode = 'extract' | 'flat';

export interface ImageChoice {
  format: string;
  icoSizes: number[];
  quality: number;
  deleteOriginal: boolean;
  purMode: PurMode;
  resizeMode: ResizeMode;
  /** The number fields as typed; each mode keeps its own. */
  percent: string;
  maxSide: string;
}

export const initialImageChoice = (): ImageChoice => ({
  format: 'png', icoSizes: [16, 32, 48, 256], quality: 90, deleteOriginal: false, purMode: 'extract',
  resizeMode: 'none', percent: '50', maxSide: '1920',
});

/** Ticks or unticks an icon size; the list stays ascending. */
export function toggleIconSize(sizes: readonly number[], size: number, on: boolean): number[] {
  const rest = sizes.filter((s) => s !== size);
  return (on ? [...rest, size] : rest).sort((a, b) => a - b);
}

/** AVIF and WebM are written by ffmpeg, and AVIF sources are read by it. */
export const needsFfmpeg = (format: string, rows: readonly Row[]) => format === 'avif' || format === 'webm' || anyAvif(rows);

/** Animated sources (AVIF sequences) and WebM keep their frames. */
export const keepsFrames = (format: string, rows: readonly Row[]) =>
  format === 'webm' || (anyAvif(rows) && (format === 'gif' || format === 'webp'));

/** WebP from AVIF sources goes through ffmpeg, whose encoder takes a quality. */
export const showsQuality = (format: string, rows: readonly Row[]) =>
  format === 'jpeg' || format === 'avif' || format === 'webm' || (format === 'webp' && anyAvif(rows));

/** The size field's whole number, or null when it is empty or out of range. */
export function sizeValue(c: ImageChoice): number | null {
  if (c.resizeMode === 'none') return null;
  const text = c.resizeMode === 'percent' ? c.percent : c.maxSide;
  if (text.trim() === '') return null;
  const n = Math.round(Number(text));
  if (!Number.isFinite(n) || n < 1) return null;
  if (c.resizeMode === 'percent' && n > 400) return null;
  return n;
}

export function resizeOf(c: ImageChoice): Resize {
  const value = sizeValue(c);
  if (c.format === 'ico' || c.resizeMode === 'none' || value === null) return { mode: 'none' };
  return { mode: c.resizeMode, value };
}

export function canConvert(c: ImageChoice, rows: readonly Row[], ffmpegFound: boolean): boolean {
  if (c.format === 'ico' && c.icoSizes.length === 0) return false;
  if (needsFfmpeg(c.format, rows) && !ffmpegFound) return false;
  if (c.format !== 'ico' && c.resizeMode !== 'none' && sizeValue(c) === null) return false;
  return true;
}

export const targetExt = (format: string) => (format === 'jpeg' ? 'jpg' : format);
/** The job's and the messages' name of a target. */
export const formatLabel = (format: string) => (format === 'jpeg' ? 'JPG' : format.toUpperCase());

/** A name without its extension (a leading dot starts no extension). */
export { stemOf };

/** The name after conversion; a board extracted names the folder its pictures go to. */
export function pictureOutputName(r: Row, c: Pick<ImageChoice, 'format' | 'purMode'>): string {
  const ext = targetExt(c.format);
  if (isBoard(r) && c.purMode === 'extract') return `${stemOf(r.name)}/ (${ext.toUpperCase()})`;
  return `${stemOf(r.name)}.${ext}`;
}
