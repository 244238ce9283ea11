// A viewer in its preview form inside the quick preview. Its code arrives
// first, with a note meanwhile ("Loading 3D…" for models, whose libraries are
// large), so the pane never stands empty; the view then fills the pane as it
// fills the viewer shell's body.
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import type { MediaInfo } from '../../viewers/mediaInfo';
import { VIEWERS, ViewerBody, bodyLayout } from '../../viewers/registry';
import type { ViewerDescriptor, ViewerKind } from '../../viewers/routing';
import '../../viewers/viewer.css';
import { watchViewDrawing } from './viewTiming';

/** The note shown while a kind's view is on its way. */
export function previewLoadingText(kind: ViewerKind): string {
  return kind === 'model' ? t('3D 불러오는 중…', 'Loading 3D…') : t('불러오는 중…', 'Loading…');
}

export interface PreviewViewProps {
  descriptor: ViewerDescriptor;
  autoplay?: boolean;
  loop?: boolean;
  onMediaInfo?(info: MediaInfo): void;
}

export function PreviewView({ descriptor, autoplay, loop, onMediaInfo }: PreviewViewProps) {
  const view = VIEWERS[descriptor.kind];
  const [ready, setReady] = useState(() => view.loaded());
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => watchViewDrawing(box.current, descriptor.kind, descriptor.name), [descriptor.path]);
  useEffect(() => {
    if (ready) return;
    let live = true;
    void view.preload().then(() => live && setReady(true));
    return () => {
      live = false;
    };
  }, [view, ready]);
  return (
    <div ref={box} className={`qv-view viewer-body ${bodyLayout(descriptor.kind)}`} data-testid="qv-view" data-view={descriptor.kind}>
      {ready
        ? <ViewerBody descriptor={descriptor} autoplay={autoplay} loop={loop} preview onMediaInfo={onMediaInfo} />
        : <div className="viewer-note qv-note" data-testid="qv-view-loading">{previewLoadingText(descriptor.kind)}</div>}
    </div>
  );
}
