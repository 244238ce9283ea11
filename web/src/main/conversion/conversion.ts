// Picture and video conversion and the ffmpeg they need: the status the window
// keeps (set at start and whenever the ffmpeg setting changes), the download
// and removal of the managed copy, opening the video dialog and running its
// job; the picture job is `imageConversion.ts`.
import type { VideoOpts } from '../../api/records';
import { type TextPair, t } from '../../i18n/lang';
import { kindOfExt } from '../../fileKinds';
import { errorText } from '../services/toasts';
import type { Row } from '../types';
import { stemOf } from './imageChoice';
import { isCancellation } from '../ops/jobs/jobs';
import { type ConvResult, type ConversionDeps, conversionFailed, convertibleRows, countedText, reportConversion } from './conversionJob';
import { createImageConversion } from './imageConversion';

export type { ConversionApi, ConversionDeps } from './conversionJob';

export interface FfmpegStatus {
  found: boolean;
  path: string;
  version: string;
  managed: boolean;
  downloadSizeMb: number;
}

export interface FfmpegState {
  /** Null until the first answer, which counts as not found. */
  status: FfmpegStatus | null;
  downloading: boolean;
}

// ---- the targets --------------------------------------------------------------------------

export interface TargetGroup {
  label: TextPair;
  targets: readonly (readonly [string, string])[];
}

export const VIDEO_TARGETS: readonly TargetGroup[] = [
  { label: ['영상', 'Video'], targets: [['mp4', 'MP4 (H.264)'], ['mkv', 'MKV (H.264)'], ['mov', 'MOV'], ['webm', 'WEBM (VP9)']] },
  { label: ['움직이는 이미지', 'Animated image'], targets: [['gif', 'GIF'], ['webp', 'WEBP'], ['avif', 'AVIF']] },
  { label: ['소리만', 'Audio only'], targets: [['mp3', 'MP3'], ['m4a', 'M4A (AAC)'], ['wav', 'WAV']] },
];

export const VIDEO_WIDTHS = [0, 3840, 2560, 1920, 1280, 854, 640, 480, 320] as const;
export const VIDEO_FPS = [0, 60, 30, 24, 20, 15, 12, 10, 5] as const;

export const holdsAlpha = (format: string) => ['webm', 'mov', 'webp', 'avif'].includes(format);
export const holdsAudio = (format: string) => ['mp4', 'mkv', 'mov', 'webm'].includes(format);
export const hasQuality = (format: string) => format !== 'gif' && format !== 'wav';
export const isSoundTarget = (format: string) => ['mp3', 'm4a', 'wav'].includes(format);

export const isVideoFile = (r: Row) => !r.isDir && kindOfExt(r.ext)?.converts === 'video';

export interface VideoChoice {
  format: string;
  quality: number;
  width: number;
  fps: number;
  alpha: boolean;
  audio: boolean;
  deleteOriginal: boolean;
}

export const initialVideoChoice = (): VideoChoice => ({
  format: 'mp4', quality: 75, width: 0, fps: 0, alpha: false, audio: true, deleteOriginal: false,
});

/** What is sent: transparency and sound only where the target holds them. */
export function videoOpts(c: VideoChoice): VideoOpts {
  return {
    format: c.format,
    quality: Math.round(c.quality),
    width: c.width,
    fps: c.fps,
    alpha: c.alpha && holdsAlpha(c.format),
    audio: c.audio && holdsAudio(c.format),
    deleteOriginal: c.deleteOriginal,
  };
}

/** The name after conversion, as the preview shows it. */
export const convertedName = (name: string, format: string) => `${stemOf(name)}.${format}`;

/** "ffmpeg 6.0" from "ffmpeg version 6.0 Copyright …"; else the start of the text. */
export function versionWord(version: string): string {
  const head = 'ffmpeg version ';
  if (version.startsWith(head)) return version.slice(head.length).split(/\s/)[0] ?? '';
  return version.slice(0, 40);
}

// ---- the flows ------------------------------------------------------------------------------

export function createConversionFlows(d: ConversionDeps) {
  let state: FfmpegState = { status: null, downloading: false };
  const listeners = new Set<() => void>();
  const update = (patch: Partial<FfmpegState>) => {
    state = { ...state, ...patch };
    listeners.forEach((l) => l());
  };
  const keep = (status: unknown) => update({ status: status as FfmpegStatus });

  /** Hands the setting to the back end; a failure keeps the last status. */
  function syncFfmpegPath(path: string) {
    return d.api.ffmpegSetPath(path.trim()).then(keep, () => undefined);
  }

  async function downloadFfmpeg() {
    if (state.downloading) return;
    update({ downloading: true });
    const id = d.newJobId();
    d.jobs.start(id, 'ffmpeg', t('ffmpeg 내려받기', 'Downloading ffmpeg'));
    try {
      keep(await d.api.ffmpegDownload(id));
      d.jobs.finish(id, 'done');
      d.toast(t('ffmpeg를 받았습니다 — 이제 변환할 수 있습니다', 'ffmpeg is ready — you can convert now'), 'ok');
    } catch (e) {
      d.jobs.fail(id, e);
      if (isCancellation(e)) d.toast(t('내려받기를 취소했습니다', 'Download cancelled'), 'info');
      else d.toast(errorText(e), 'error');
    } finally {
      update({ downloading: false });
    }
  }

  async function removeFfmpeg() {
    try {
      keep(await d.api.ffmpegRemove());
      d.toast(t('받아 둔 ffmpeg를 지웠습니다', 'Removed the downloaded ffmpeg'), 'ok');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  function openVideo() {
    const rows = convertibleRows(d, 'video', isVideoFile);
    if (rows) d.openOverlay({ kind: 'video-convert', rows });
  }

  async function convertVideos(rows: Row[], choice: VideoChoice) {
    if (rows.length === 0) return;
    const opts = videoOpts(choice);
    const n = rows.length;
    const fmt = opts.format.toUpperCase();
    const id = d.newJobId();
    d.jobs.start(id, 'convert', countedText(n, '영상 변환 {n}개 → {fmt}', 'Convert 1 video → {fmt}', 'Convert {n} videos → {fmt}', { fmt }));
    try {
      const result = (await d.api.convertVideos(id, rows.map((r) => r.path), opts)) as ConvResult;
      reportConversion(d, id, result, countedText(n, '{n}개 영상을 {fmt}(으)로 변환했습니다', 'Converted 1 video to {fmt}', 'Converted {n} videos to {fmt}', { fmt }));
    } catch (e) {
      conversionFailed(d, id, e);
    }
    d.refreshBoth();
  }

  const images = createImageConversion(d);

  return {
    ffmpeg: {
      subscribe(listener: () => void) {
        listeners.add(listener);
        return () => void listeners.delete(listener);
      },
      snapshot: (): FfmpegState => state,
    },
    syncFfmpegPath,
    downloadFfmpeg,
    removeFfmpeg,
    openVideo,
    convertVideos,
    openImage: images.open,
    convertImages: images.convert,
    /** The job strip's cancel: boards flattened in the page stop before the next one. */
    cancel: images.cancel,
  };
}

export type ConversionFlows = ReturnType<typeof createConversionFlows>;
