// HTML pages: drawn in a frame that grants nothing (no scripts, forms,
// pop-ups or same-origin access), or shown as source.
import { useState } from 'react';
import { t } from '../../i18n/lang';
import { fileUrl } from '../../shell';
import { HeaderControls, useViewerFrame } from '../frame';
import type { ViewerProps } from '../registry';
import './office/documents.css';
import CodeViewer from './code';

export interface HtmlViewProps extends ViewerProps<'html'> {
  source?: boolean;
  onToggleSource?(): void;
}

export default function HtmlViewer({ descriptor, source, onToggleSource }: HtmlViewProps) {
  const [ownSource, setOwnSource] = useState(false);
  const { slot } = useViewerFrame();
  const showSource = source ?? ownSource;
  const toggle = onToggleSource ?? (() => setOwnSource((s) => !s));
  const button = (
    <button type="button" data-testid="html-source" onClick={toggle}>
      {showSource ? t('렌더', 'Rendered') : t('소스', 'Source')}
    </button>
  );
  return (
    <div className="html-view" data-testid="html-view">
      {!onToggleSource && (slot ? <HeaderControls>{button}</HeaderControls> : <div className="viewer-toolbar">{button}</div>)}
      {showSource
        ? <CodeViewer descriptor={{ kind: 'code', ext: 'html', path: descriptor.path, name: descriptor.name }} />
        : <iframe className="html-frame" data-testid="html-frame" title={descriptor.name} sandbox="" src={fileUrl(descriptor.path)} />}
    </div>
  );
}
