// Audio and video in the web view's own players; audio with its cover picture.
// A video tells its size, duration and measured frame rate to whoever asks
// (the quick preview's footer).
import { useEffect, useState } from 'react';
import { fileUrl } from '../../api';
import { watchFrameRate } from '../mediaInfo';
import { MediaPlayer } from '../mediaSource';
import type { ViewerProps } from '../registry';
import { CoverPicture } from './cover';

function VideoPlayer({ path, autoplay, loop, onMediaInfo }: { path: string; autoplay?: boolean; loop?: boolean; onMediaInfo?: ViewerProps<'media'>['onMediaInfo'] }) {
  // The element appears once its address is known.
  const [video, setVideo] = useState<HTMLVideoElement | null>(null);
  useEffect(() => {
    const v = video;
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
  }, [video, onMediaInfo]);
  return <MediaPlayer ref={setVideo} path={path} kind="video" className="viewer-video" controls autoPlay={autoplay} loop={loop}
    data-testid="viewer-video" />;
}

export default function MediaViewer({ descriptor, autoplay, loop, onMediaInfo }: ViewerProps<'media'>) {
  if (descriptor.media === 'video') return <VideoPlayer path={descriptor.path} autoplay={autoplay} loop={loop} onMediaInfo={onMediaInfo} />;
  return (
    <div className="viewer-audio">
      <CoverPicture src={fileUrl(descriptor.path)} />
      <MediaPlayer path={descriptor.path} kind="audio" controls autoPlay={autoplay} loop={loop} data-testid="viewer-audio" />
    </div>
  );
}
