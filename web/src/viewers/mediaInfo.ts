// What a playing video tells about itself: its size and duration from its
// metadata, its frame rate measured from the frames actually presented.
import { formatDuration } from '../api/format';

export interface MediaInfo {
  width: number;
  height: number;
  duration: number;
  /** Frames per second, once measured. */
  fps?: number;
}

/** A frame as the browser reports it when presenting it. */
export interface PresentedFrame {
  presentedFrames: number;
  mediaTime: number;
}

const MIN_FRAMES = 5;
const MIN_SECONDS = 0.05;

/**
 * The frame rate from the first presented frame to `now`: known once at least
 * five frames over more than 0.05 s of media time have played.
 */
export function frameRate(first: PresentedFrame, now: PresentedFrame): number | undefined {
  const frames = now.presentedFrames - first.presentedFrames;
  const seconds = now.mediaTime - first.mediaTime;
  return frames >= MIN_FRAMES && seconds > MIN_SECONDS ? frames / seconds : undefined;
}

type FrameCallback = (now: number, frame: PresentedFrame) => void;
type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?(callback: FrameCallback): number;
  cancelVideoFrameCallback?(handle: number): void;
};

/** Measures the video's frame rate while it plays and tells it once; answers the stop. */
export function watchFrameRate(video: HTMLVideoElement, found: (fps: number) => void): () => void {
  const v = video as FrameVideo;
  if (!v.requestVideoFrameCallback) return () => undefined;
  let first: PresentedFrame | null = null;
  let handle = 0;
  const onFrame: FrameCallback = (_now, frame) => {
    // A seek starts the measurement again.
    if (!first || frame.mediaTime < first.mediaTime) first = frame;
    const fps = frameRate(first, frame);
    if (fps !== undefined) {
      found(fps);
      return;
    }
    handle = v.requestVideoFrameCallback!(onFrame);
  };
  handle = v.requestVideoFrameCallback(onFrame);
  return () => v.cancelVideoFrameCallback?.(handle);
}

/** The footer's words for a video: "640×360 · 1:02:03 · 25 fps", the parts known. */
export function mediaFooter(info: MediaInfo | null): string {
  if (!info) return '';
  const parts: string[] = [];
  if (info.width > 0 && info.height > 0) parts.push(`${info.width}×${info.height}`);
  const duration = formatDuration(info.duration);
  if (duration) parts.push(duration);
  if (info.fps !== undefined) parts.push(`${Math.round(info.fps)} fps`);
  return parts.join(' · ');
}
