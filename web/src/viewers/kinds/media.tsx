// Audio and video in the web view's own players; audio with its cover picture.
import { fileUrl } from '../../api';
import type { ViewerProps } from '../registry';
import { CoverPicture } from './cover';

export default function MediaViewer({ descriptor, autoplay, loop }: ViewerProps<'media'>) {
  const src = fileUrl(descriptor.path);
  if (descriptor.media === 'video') {
    return <video className="viewer-video" src={src} controls autoPlay={autoplay} loop={loop} data-testid="viewer-video" />;
  }
  return (
    <div className="viewer-audio">
      <CoverPicture src={src} />
      <audio src={src} controls autoPlay={autoplay} loop={loop} data-testid="viewer-audio" />
    </div>
  );
}
