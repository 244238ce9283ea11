// What the conversion flows share: the commands and window parts they use,
// opening a dialog on the active panel's files, and ending a conversion job
// with its summary.
import type { Resize, VideoOpts } from '../../api/records';
import type { PurBoard } from '../../board/purTypes';
import { type TextPair, t } from '../../i18n/lang';
import type { PanelState } from '../panel/panelState';
import type { Places } from '../places';
import { type ToastType, errorText } from '../services/toasts';
import type { Row, Side } from '../types';
import { type Jobs, isCancellation } from '../ops/jobs/jobs';
import type { Overlay } from '../ops/overlays/overlays';
import { actedOnRows } from '../ops/selection/selection';

export interface ConvResult {
  ok: number;
  outputs?: string[];
  errors: { name: string; error: string }[];
}

export interface ConversionApi {
  ffmpegSetPath(path: string): Promise<unknown>;
  ffmpegDownload(jobId: string): Promise<unknown>;
  ffmpegRemove(): Promise<unknown>;
  convertVideos(jobId: string, sources: string[], opts: VideoOpts): Promise<unknown>;
  convertImages(jobId: string, sources: string[], format: string, icoSizes: number[], quality: number,
    deleteOriginal: boolean, resize?: Resize | null): Promise<unknown>;
  saveFlatImage(src: string, b64: string, format: string, icoSizes: number[], quality: number,
    deleteOriginal: boolean, resize?: Resize | null): Promise<unknown>;
  openPur(path: string): Promise<unknown>;
  closePur(token: number): Promise<unknown>;
}

export interface ConversionDeps {
  api: ConversionApi;
  /** Where each path lives, with the verbs of its folders. */
  places: Places;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  active(): Side;
  toast(message: string, type?: ToastType): void;
  openOverlay(o: Overlay): void;
  jobs: Jobs;
  newJobId(): string;
  refreshBoth(): void;
  /** The ffmpeg setting, handed to the back end before a first conversion when the window has not yet. */
  ffmpegPath?(): string;
  /** Paints an open board into one PNG (base64); opaque for targets without transparency. */
  flattenBoard?(board: PurBoard, opaque: boolean): Promise<string>;
}

const REFUSALS: Record<'image' | 'video', { virtual: TextPair; none: TextPair }> = {
  image: {
    virtual: ['가상 폴더에서는 이미지 변환을 지원하지 않습니다', 'Image conversion is not supported in virtual folders'],
    none: ['선택된 이미지가 없습니다', 'No image selected'],
  },
  video: {
    virtual: ['가상 폴더에서는 영상 변환을 지원하지 않습니다', 'Video conversion is not supported in virtual folders'],
    none: ['선택된 영상이 없습니다', 'No video selected'],
  },
};

/** The active panel's acted-on files of a dialog's kind, or null after telling why there are none. */
export function convertibleRows(d: ConversionDeps, kind: 'image' | 'video', fits: (r: Row) => boolean): Row[] | null {
  const x = d.active();
  const p = d.panel(x);
  const here = d.places.shown(p);
  const refused = here.refusal('convert');
  if (refused) {
    d.toast(refused, 'error');
    return null;
  }
  // The converted files land beside their sources: only a folder taking files may hold them.
  if (!here.receive) {
    d.toast(t(...REFUSALS[kind].virtual), 'error');
    return null;
  }
  const rows = actedOnRows(p, d.rows(x)).filter(fits);
  if (rows.length === 0) {
    d.toast(t(...REFUSALS[kind].none), 'info');
    return null;
  }
  return rows;
}

/** Ends a job that answered its summary: failed only when nothing succeeded. */
/** A text about n things: English has its own form for one. */
export function countedText(n: number, ko: string, enOne: string, enMany: string, params: Record<string, unknown> = {}): string {
  return t(ko, n === 1 ? enOne : enMany, { n, ...params });
}

/**
 * A source's failure in the page's words where ffmpeg's own would puzzle: a
 * file with sound only, converted to a video target that drops the sound,
 * leaves ffmpeg nothing to write.
 */
export function conversionErrorText(error: string): string {
  if (/does not contain any stream/i.test(error)) {
    return t(
      '이 파일에는 영상이 없고 이 형식은 소리를 담지 않아 만들 내용이 없습니다. 소리 형식(MP3, M4A, WAV)을 고르거나 소리를 켜세요 (MP4, MKV, MOV, WebM)',
      'This file has no picture and this target keeps no sound, so there is nothing to write. Choose a sound format (MP3, M4A, WAV) or keep the sound (MP4, MKV, MOV, WebM)',
    );
  }
  return error;
}

export function reportConversion(d: ConversionDeps, id: string, result: ConvResult, success: string) {
  const failed = result.errors.length;
  d.jobs.finish(id, result.ok === 0 && failed > 0 ? 'error' : 'done');
  if (failed === 0) {
    d.toast(success, 'ok');
    return;
  }
  d.toast(
    t('{ok}개 변환, {fail}개 실패: {first}', '{ok} converted, {fail} failed: {first}', {
      ok: result.ok, fail: failed, first: conversionErrorText(result.errors[0].error),
    }),
    result.ok > 0 ? 'info' : 'error',
  );
}

/** Ends a job whose whole call failed or was cancelled. */
export function conversionFailed(d: ConversionDeps, id: string, e: unknown) {
  d.jobs.fail(id, e);
  if (isCancellation(e)) d.toast(t('변환이 취소되었습니다', 'Conversion cancelled'), 'info');
  else d.toast(errorText(e), 'error');
}
