// The body of a live card: the file's own viewer, inline. It mounts only
// while the card is near the view, except that an editor holding unsaved
// edits stays mounted until the user saves or agrees to lose them. Above
// zoom 1 the viewer is laid out larger and scaled down, so it stays sharp.
import { useEffect, useState } from 'react';
import { api, fileUrl } from '../../api';
import { t } from '../../i18n/lang';
import { MarkdownHtml } from '../../viewers/MarkdownHtml';
import { MediaPlayer } from '../../viewers/mediaSource';
import { type ViewerDescriptor, parentFolder } from '../../viewers/kinds';
import { ViewerBody } from '../../viewers/registry';
import { round2 } from '../model';
import { isLiveDirty, setLiveDirty } from './dirty';
import { liveDescriptor } from './liveKind';
import './live.css';

export interface LiveBodyProps {
  row: { path: string; name: string; isDir: boolean };
  /** The whole card in board pixels; the body is below a 22-pixel header. */
  w: number;
  h: number;
  /** The board's scale. */
  scale: number;
  /** Within 200 screen pixels of the view. */
  near: boolean;
  /** Detail by on-screen width: 3 and above (48 screen pixels) shows media and folder contents. */
  detail: number;
}

const HEADER = 22;
const MARKDOWN_BYTES = 262_144;

export function LiveBody({ row, w, h, scale, near }: LiveBodyProps) {
  const descriptor = liveDescriptor(row);
  const [mounted, setMounted] = useState(near);
  useEffect(() => {
    if (near) setMounted(true);
    else if (!isLiveDirty(row.path)) setMounted(false);
  }, [near, row.path]);
  useEffect(() => () => setLiveDirty(row.path, false), [row.path]);

  const bodyH = Math.max(0, h - HEADER);
  const g = scale > 1 ? Math.max(1, round2(scale)) : 1;
  if (!descriptor || !mounted) return <div className="cv-live-body cv-live-idle" />;
  return (
    <div className="cv-live-body" onPointerDown={(e) => e.stopPropagation()} onWheel={(e) => e.stopPropagation()}>
      <div className="cv-live-inner" style={{ width: w * g, height: bodyH * g, transform: g === 1 ? undefined : `scale(${1 / g})` }}>
        <LiveView descriptor={descriptor} onDirty={(d) => setLiveDirty(row.path, d)} />
      </div>
    </div>
  );
}

function LiveView({ descriptor, onDirty }: { descriptor: ViewerDescriptor; onDirty(dirty: boolean): void }) {
  if (descriptor.kind === 'media') {
    return descriptor.media === 'video'
      ? <MediaPlayer path={descriptor.path} kind="video" className="cv-live-media" controls preload="metadata" playsInline />
      : <div className="cv-live-audio"><MediaPlayer path={descriptor.path} kind="audio" controls preload="metadata" /></div>;
  }
  if (descriptor.kind === 'image') return <img className="cv-live-image" src={fileUrl(descriptor.path)} alt="" draggable={false} />;
  if (descriptor.kind === 'markdown') return <LiveMarkdown path={descriptor.path} />;
  // The board's keys and focus stay with the board until the user clicks into the editor.
  const extra = descriptor.kind === 'edit' ? { autoFocus: false } : {};
  return <ViewerBody descriptor={descriptor} onDirty={onDirty} {...extra} />;
}

function LiveMarkdown({ path }: { path: string }) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    api.readTextPreview(path, MARKDOWN_BYTES).then(
      (r) => live && setText(r.binary ? '' : r.text),
      () => live && setText(''),
    );
    return () => {
      live = false;
    };
  }, [path]);
  if (text === null) return <div className="cv-live-loading">{t('불러오는 중…', 'Loading…')}</div>;
  return <MarkdownHtml text={text} folder={parentFolder(path)} className="cv-live-md" />;
}
