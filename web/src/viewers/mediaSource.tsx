// Players of local files, as every view makes them (the viewer, the quick
// preview, live cards, tiles): the address a player can read (see mediaUrl),
// and, when a file cannot be played, a note saying so and why instead of an
// empty black box. Players ask with CORS, so a frame of one can be drawn
// into a canvas of the page (the video tiles).
import { forwardRef, useEffect, useState } from 'react';
import { mediaUrl } from '../api';
import { t } from '../i18n/lang';
import { tracePageStep } from '../shell/trace';

/** The address of a file for a player; null while it is asked, an error text when it cannot be had. */
export function useMediaSource(path: string): { src: string | null; error: string | null } {
  const [state, setState] = useState<{ path: string; src: string | null; error: string | null }>({ path, src: null, error: null });
  useEffect(() => {
    let live = true;
    mediaUrl(path).then(
      (src) => live && setState({ path, src, error: null }),
      (e: unknown) => live && setState({ path, src: null, error: e instanceof Error ? e.message : String(e) }),
    );
    return () => {
      live = false;
    };
  }, [path]);
  return state.path === path ? state : { src: null, error: null };
}

/** Why a player stopped, in the user's words. */
export function mediaErrorReason(error: { code: number; message?: string } | null): string {
  const reasons: Record<number, [string, string]> = {
    1: ['재생이 중단되었습니다', 'Playback was stopped'],
    2: ['파일을 읽는 중 오류가 났습니다', 'The file could not be read'],
    3: ['내용을 해독할 수 없습니다 (손상되었거나 지원하지 않는 코덱)', 'Its content could not be decoded (damaged, or a codec not supported)'],
    4: ['이 형식이나 코덱은 지원하지 않습니다', 'This format or codec is not supported'],
  };
  const known = error ? reasons[error.code] : undefined;
  const reason = known ? t(known[0], known[1]) : t('알 수 없는 오류', 'Unknown error');
  const detail = error?.message?.trim();
  return detail ? `${reason} (${detail})` : reason;
}

export function MediaFailure({ reason }: { reason: string }) {
  return (
    <div className="viewer-media-error" role="alert" data-testid="media-error">
      <strong>{t('이 파일을 재생할 수 없습니다', 'This file cannot be played')}</strong>
      <span>{reason}</span>
    </div>
  );
}

type ElementProps = Omit<React.VideoHTMLAttributes<HTMLVideoElement>, 'src'>;
export interface MediaPlayerProps extends ElementProps {
  path: string;
  kind: 'audio' | 'video';
  /** Appended to the address (a media fragment such as "#t=0.5"). */
  fragment?: string;
  /** Shown instead of the failure note (tiles show their icon). */
  failed?: React.ReactNode;
}

/** A video or audio element playing a local file; the reason under it when it cannot (in its place where `failed` is given). */
export const MediaPlayer = forwardRef<HTMLVideoElement & HTMLAudioElement, MediaPlayerProps>(function MediaPlayer(
  { path, kind, fragment = '', failed, onError, onPlaying, onTimeUpdate, ...rest }, ref,
) {
  const { src, error } = useMediaSource(path);
  const [stopped, setStopped] = useState<string | null>(null);
  useEffect(() => setStopped(null), [path]);
  const reason = error ?? stopped;
  if (reason !== null && (failed !== undefined || src === null)) return <>{failed !== undefined ? failed : <MediaFailure reason={reason} />}</>;
  if (src === null) return null;
  const events = {
    onError: (e: React.SyntheticEvent<HTMLMediaElement>) => {
      const m = e.currentTarget.error;
      const why = mediaErrorReason(m && { code: m.code, message: m.message });
      tracePageStep('page-media-error', () => ({ path, reason: why }));
      setStopped(why);
      onError?.(e as React.SyntheticEvent<HTMLVideoElement>);
    },
    onPlaying: (e: React.SyntheticEvent<HTMLMediaElement>) => {
      tracePageStep('page-media-playing', () => ({ path }));
      onPlaying?.(e as React.SyntheticEvent<HTMLVideoElement>);
    },
    onTimeUpdate: (e: React.SyntheticEvent<HTMLMediaElement>) => {
      const m = e.currentTarget;
      // Told once a second of the file has played, for the window's tests.
      if (m.currentTime >= 1 && !m.dataset.told) {
        m.dataset.told = '1';
        tracePageStep('page-media-advanced', () => ({ path, time: m.currentTime }));
      }
      onTimeUpdate?.(e as React.SyntheticEvent<HTMLVideoElement>);
    },
  };
  const element = kind === 'video'
    ? <video ref={ref} src={src + fragment} crossOrigin="anonymous" {...rest} {...events} />
    : <audio ref={ref} src={src + fragment} crossOrigin="anonymous" {...rest} {...events} />;
  // The player stays (its controls, its length where known) with the reason beside it.
  return <>{element}{reason !== null && <MediaFailure reason={reason} />}</>;
});
