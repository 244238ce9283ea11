// Audio and video in the web view's own players; audio with its cover picture.
// A video tells its size, duration and measured frame rate to whoever asks
// (the quick preview's footer).
import { useEffect, useRef } from 'react';
import { fileUrl } from '../../api';
import { watchFrameRate } from '../mediaInfo';
import type { ViewerProps } from '../registry';
import { CoverPicture } from './cover';

function VideoPlayer({ src, autoplay, loop, onMediaInfo }: { src: string; autoplay?: boolean; loop?: boolean; onMediaInfo?: ViewerProps<'media'>['onMediaInfo'] }) {
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const v = video.current;
    if (!v || !onMediaInfo) return;
    let fps: number | undefined;
    const tell = () => onMediaInfo({ width: v.videoWidth, height: v.videoHeight, duration: v.duration, fps });
    v.addEventListener('loadedmetadata', tell);
    if (v.readyState >= 1) tell();
    const stop = watchFrameRate(v, (measured) => {
      fps = measured;
      tell();
    });
    return () => {
      v.removeEventListener('loadedmetadata', tell);
      stop();
    };
  }, [src, onMediaInfo]);
  return <video ref={video} className="viewer-video" src={src} controls autoPlay={autoplay} loop={loop} data-testid="viewer-video" />;
}

export default function MediaViewer({ descriptor, autoplay, loop, onMediaInfo }: ViewerProps<'media'>) {
  const src = fileUrl(descriptor.path);
  if (descriptor.media === 'video') return <VideoPlayer src={src} autoplay={autoplay} loop={loop} onMediaInfo={onMediaInfo} />;
  return (
    <div className="viewer-audio">
      <CoverPicture src={src} />
      <audio src={src} controls autoPlay={autoplay} loop={loop} data-testid="viewer-audio" />
    </div>
  );
}
