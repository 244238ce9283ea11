// The quick preview beside the active panel: it follows the panel's cursor and
// shows the row without opening a viewer: pictures with zoom and rotation,
// text, folders with their statistics and introduction, and the media, PDF,
// table and font views of the viewers in their preview form.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { api, fileUrl } from '../../api';
import { formatSize, formatTime, shownText } from '../../api/format';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import { MarkdownHtml } from '../../viewers/MarkdownHtml';
import { type MediaInfo, mediaFooter } from '../../viewers/mediaInfo';
import { ViewerBody } from '../../viewers/registry';
import { isImageName, lastName, parentFolder } from '../../viewers/routing';
import { BreakdownCharts } from '../info/Charts';
import '../info/info.css';
import { type PanelState, visibleRows } from '../panel/panelState';
import { panelCan } from '../places';
import type { Row } from '../types';
import { VcsPanel } from '../vcs/VcsPanel';
import { type Preview, type PreviewResolver, type PreviewRow, HOVER_NOTE, README_BYTES, createChooser, folderIntro } from './choose';
import { ImagePreview } from './ImagePreview';
import { BlendPreview } from './BlendPreview';
import { PreviewView } from './PreviewView';
import './quickview.css';

export interface QuickViewProps {
  panel: PanelState;
  showHidden: boolean;
  autoplay: boolean;
  loop: boolean;
  /** Puts the panel's cursor on a row index. */
  moveCursor(index: number): void;
  /** Copies an item of a remote folder to the temporary folder (absent where the panel shows none). */
  resolve?: PreviewResolver;
  close(): void;
}

const grouped = (n: number) => n.toLocaleString('en-US');
const INTRO_FOLDERS = 24;
const INTRO_PICTURES = 12;

/** The row previewed: the cursor row; on the parent row of a local folder, that folder. */
function previewRow(p: PanelState, cur: Row | undefined, local: boolean): PreviewRow | null {
  if (!cur) return null;
  if (!cur.isUp) return cur;
  return local && p.cwd !== '' ? { path: p.cwd, name: lastName(p.cwd) || p.cwd, isDir: true } : null;
}

function Names({ caption, names, limit }: { caption: string; names: string[]; limit: number }) {
  if (names.length === 0) return null;
  return (
    <div className="qv-names">
      <h4>{caption}</h4>
      <div>
        {names.slice(0, limit).map((n) => <span key={n} className="qv-name-chip">{shownText(n)}</span>)}
        {names.length > limit && <span className="qv-name-chip dim">+{names.length - limit}</span>}
      </div>
    </div>
  );
}

function FolderPreview({ path, breakdown }: Extract<Preview, { kind: 'dir' }>) {
  const [intro, setIntro] = useState<ReturnType<typeof folderIntro> | null>(null);
  const [readme, setReadme] = useState('');
  useEffect(() => {
    let live = true;
    api.listDir(path).then((entries: FileEntry[]) => {
      if (!live) return;
      const found = folderIntro(entries);
      setIntro(found);
      if (found.readme) {
        api.readTextPreview(found.readme.path, README_BYTES).then((p) => live && !p.binary && setReadme(p.text), () => undefined);
      }
    }, () => undefined);
    return () => {
      live = false;
    };
  }, [path]);
  const b = breakdown;
  return (
    <div className="qv-dir" data-testid="qv-dir">
      <div className="qv-dir-line">
        {formatSize(b.totalSize)} · {t('파일', 'Files')} {grouped(b.totalFiles)} · {t('폴더', 'Folders')} {grouped(b.totalDirs)}
      </div>
      {intro && (
        <>
          <Names caption={t('하위 폴더 {n}개', '{n} subfolders', { n: intro.folders.length })} names={intro.folders.map((f) => f.name)} limit={INTRO_FOLDERS} />
          {intro.pictures.length > 0 && (
            <div className="qv-names">
              <h4>{t('그림 {n}개', '{n} media files', { n: intro.pictures.length })}</h4>
              <div className="qv-pictures">
                {intro.pictures.slice(0, INTRO_PICTURES).map((p) => (
                  <figure key={p.path} title={p.name}>
                    <img src={fileUrl(p.path)} alt="" loading="lazy" onError={(e) => { e.currentTarget.style.visibility = 'hidden'; }} />
                    <figcaption>{shownText(p.name)}</figcaption>
                  </figure>
                ))}
                {intro.pictures.length > INTRO_PICTURES && <span className="qv-name-chip dim">+{intro.pictures.length - INTRO_PICTURES}</span>}
              </div>
            </div>
          )}
          {intro.readme && readme !== '' && (
            <div className="qv-readme">
              <h4>{shownText(intro.readme.name)}</h4>
              {/\.md$/i.test(intro.readme.name) ? <MarkdownHtml text={readme} folder={path} testId="qv-readme" /> : <pre>{readme}</pre>}
            </div>
          )}
        </>
      )}
      {b.totalFiles === 0 ? <div className="qv-note">{t('파일이 없는 폴더입니다', 'This folder has no files')}</div> : <BreakdownCharts b={b} />}
    </div>
  );
}

function ArchivePreview({ breakdown: b, packed, folders, files }: Extract<Preview, { kind: 'arc' }>) {
  const ratio = b.totalSize > 0 && packed > 0 ? ` (${Math.round((packed / b.totalSize) * 100)}%)` : '';
  return (
    <div className="qv-dir" data-testid="qv-arc">
      <div className="qv-dir-line">
        {formatSize(b.totalSize)} · {t('파일', 'Files')} {grouped(b.totalFiles)} · {t('폴더', 'Folders')} {grouped(b.totalDirs)}
        {b.totalSize > 0 && packed > 0 && <> · {t('압축 후', 'Packed')} {formatSize(packed)}{ratio}</>}
      </div>
      <Names caption={t('최상위 폴더 {n}개', '{n} top-level folders', { n: folders.length })} names={folders} limit={INTRO_FOLDERS} />
      <Names caption={t('최상위 파일 {n}개', '{n} top-level files', { n: files.length })} names={files} limit={INTRO_FOLDERS} />
      {b.totalFiles === 0 ? <div className="qv-note">{t('파일이 없는 압축입니다', 'This archive has no files')}</div> : <BreakdownCharts b={b} />}
    </div>
  );
}

/** The footer: folder, or size and extension; the date when known; a video's size, duration and frame rate. */
function footerText(row: Row | undefined, media: MediaInfo | null): string {
  if (!row || row.isUp) return '';
  const what = row.isDir ? t('폴더', 'Folder') : `${formatSize(row.size)} · ${row.ext || t('확장자 없음', 'no extension')}`;
  return [what, formatTime(row.modified), mediaFooter(media)].filter((part) => part !== '').join(' · ');
}

export function QuickView({ panel, showHidden, autoplay, loop, moveCursor, close, resolve }: QuickViewProps) {
  const rows = useMemo(() => visibleRows(panel, { showHidden }), [panel, showHidden]);
  // The panel's pictures, for the scroll view (local folders only, as the viewer's).
  const onDisk = panelCan(panel, 'disk');
  const pictures = useMemo(
    () => (!onDisk ? undefined
      : rows.filter((r) => !r.isUp && !r.isDir && isImageName(r.name)).map((r) => ({ path: r.path, name: r.name }))),
    [rows, onDisk],
  );
  const cur = rows[panel.cursor];
  const elsewhere = !panelCan(panel, 'localFiles');
  const row = previewRow(panel, cur, onDisk);
  const [shown, setShown] = useState<{ preview: Preview; row: PreviewRow | null }>({ preview: { kind: 'note', text: HOVER_NOTE() }, row: null });
  const [cssZoom, setCssZoom] = useState(1);
  /** What the previewed video told of itself, with its path. */
  const [media, setMedia] = useState<{ path: string; info: MediaInfo } | null>(null);
  /** The Markdown row being edited in place (its path), else null. */
  const [editing, setEditing] = useState<string | null>(null);
  const body = useRef<HTMLDivElement>(null);
  const chooser = useMemo(() => createChooser(api, (preview, r) => setShown({ preview, row: r })), []);
  useEffect(() => () => chooser.stop(), [chooser]);

  const key = row ? `${row.path}\u0000${row.isDir}\u0000${cur?.modified ?? 0}\u0000${cur?.size ?? 0}` : '';
  useEffect(() => {
    chooser.choose(row, elsewhere, resolve);
  }, [key, elsewhere, resolve]);
  useEffect(() => {
    body.current?.scrollTo?.(0, 0);
    setEditing(null);
  }, [shown.row?.path]);

  // Neighbouring rows, leaving out the parent row.
  const firstFile = rows[0]?.isUp ? 1 : 0;
  const navigable = rows.length - firstFile >= 2 && cur && !cur.isUp;
  const go = (step: number) => {
    const next = panel.cursor + step;
    if (next >= firstFile && next < rows.length) moveCursor(next);
  };

  useEffect(() => {
    const el = body.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (!e.ctrlKey || shown.preview.kind === 'image') return;
      e.preventDefault();
      setCssZoom((z) => Math.min(8, Math.max(0.25, Math.round(z * (e.deltaY < 0 ? 1.15 : 1 / 1.15) * 100) / 100)));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, [shown.preview.kind]);

  const p = shown.preview;
  // Kept by the previewed row, whose copy (from an archive or a remote) the player may be showing.
  const mediaPath = shown.row?.path ?? '';
  const tellMedia = useCallback((info: MediaInfo) => setMedia({ path: mediaPath, info }), [mediaPath]);
  return (
    <section className="panel quickview" data-testid="quickview" data-preview={shown.row?.path ?? ''} data-kind={p.kind}>
      <header className="qv-head">
        <strong>👁 {t('미리보기', 'Preview')}</strong>
        {navigable && (
          <>
            <button type="button" title={t('이전 파일', 'Previous file')} disabled={panel.cursor <= firstFile} onClick={() => go(-1)}>‹</button>
            <button type="button" title={t('다음 파일', 'Next file')} disabled={panel.cursor >= rows.length - 1} onClick={() => go(1)}>›</button>
          </>
        )}
        <span className="qv-title" data-testid="qv-name" title={shown.row?.path ?? ''}>{shown.row ? shownText(shown.row.name) : ''}</span>
        {p.kind === 'markdown' && !elsewhere && (editing === p.path ? (
          <button type="button" data-testid="qv-md-view" title={t('렌더된 본문 보기', 'Show rendered document')} onClick={() => {
            setEditing(null);
            chooser.choose(row, elsewhere, resolve);
          }}>{t('보기', 'View')}</button>
        ) : (
          <button type="button" data-testid="qv-md-edit" title={t('본문을 그 자리에서 편집 (자동 저장)', 'Edit in place (auto-saved)')}
            onClick={() => setEditing(p.path)}>{t('편집', 'Edit')}</button>
        ))}
        {p.kind !== 'image' && cssZoom !== 1 && (
          <button type="button" title={t('미리보기 배율 초기화 (Ctrl+휠)', 'Reset preview zoom (Ctrl+wheel)')} onClick={() => setCssZoom(1)}>
            {Math.round(cssZoom * 100)}%
          </button>
        )}
        <button type="button" className="qv-close" onClick={close}>{t('닫기 (Ctrl+Q)', 'Close (Ctrl+Q)')}</button>
      </header>
      <div ref={body} className="qv-body" data-testid="qv-body" style={p.kind !== 'image' && cssZoom !== 1 ? { zoom: cssZoom } : undefined}>
        {p.kind === 'note' && <div className="qv-note">{p.text}</div>}
        {p.kind === 'text' && (
          <>
            <pre className="qv-plain">{p.text}</pre>
            {p.truncated && <div className="qv-note">{t('… 앞 256KB까지만 표시 (전체는 F3)', '… first 256KB only (F3 for full)')}</div>}
          </>
        )}
        {p.kind === 'markdown' && (editing === p.path
          ? <div className="qv-view viewer-body flush"><ViewerBody key={p.path} descriptor={{ kind: 'markdown', path: p.path, name: p.name }} autoSave /></div>
          : <MarkdownHtml text={p.text} folder={parentFolder(p.path)} className="qv-markdown" testId="qv-markdown" />)}
        {p.kind === 'image' && (
          <ImagePreview key={p.path} path={p.path} name={p.name} area={body} pictures={pictures} />
        )}
        {p.kind === 'dir' && <FolderPreview key={p.path} {...p} />}
        {p.kind === 'arc' && <ArchivePreview {...p} />}
        {p.kind === 'git' && <VcsPanel root={p.root} pendingGraph={p.pendingGraph} />}
        {p.kind === 'blend' && <BlendPreview key={p.path} path={p.path} name={p.name} />}
        {p.kind === 'view' && (
          <PreviewView key={p.descriptor.path} descriptor={p.descriptor} autoplay={autoplay} loop={loop} onMediaInfo={tellMedia} />
        )}
      </div>
      {cur && !cur.isUp && (
        <footer className="qv-foot" data-testid="qv-foot">{footerText(cur, media && media.path === cur.path ? media.info : null)}</footer>
      )}
    </section>
  );
}

export default QuickView;
