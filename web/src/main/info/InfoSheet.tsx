// The info sheet: a file's or folder's properties, attributes, comment and
// tags, the generation data of AI images, folder charts and the SHA-256 hash.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { formatSize, formatTime, shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import { useEscape } from '../ops/ui/dismiss';
import { errorText } from '../services/toasts';
import { type AiInfo, type AiMetaEntry, mayHoldAiMeta, parseAiMeta } from './aiMeta';
import type { Breakdown } from './breakdown';
import { BreakdownCharts } from './Charts';
import { TagEditor } from './TagEditor';
import './info.css';

export interface FileInfo {
  path: string;
  name: string;
  isDir: boolean;
  size: number;
  created: number;
  modified: number;
  accessed: number;
  readonly: boolean;
  hidden: boolean;
  link?: string;
  linkTarget?: string;
}

interface FileMeta { comment: string; tags: string[] }

export interface InfoSheetProps {
  path: string;
  toast(message: string, type?: 'info' | 'ok' | 'error'): void;
  /** After the attributes changed: the panel lists again. */
  changed(): void;
  close(): void;
}

const grouped = (n: number) => n.toLocaleString('en-US');
const when = (ms: number) => formatTime(ms) || '—';

function copy(text: string, toast: InfoSheetProps['toast'], done: string) {
  navigator.clipboard?.writeText(text).then(() => toast(done, 'ok'), (e) => toast(errorText(e), 'error'));
}

function typeText(info: FileInfo): string {
  const base = info.isDir ? t('폴더', 'Folder') : t('파일', 'File');
  if (info.link === 'S') return `${base} · ${t('심볼릭 링크', 'Symbolic link')}`;
  if (info.link === 'J') return `${base} · ${t('정션', 'Junction')}`;
  return base;
}

function AiBlock({ ai, toast }: { ai: AiInfo; toast: InfoSheetProps['toast'] }) {
  const block = (title: string, text: string, done: string) => text !== '' && (
    <div className="ai-block">
      <div className="ai-block-head">
        <span>{title}</span>
        <button type="button" title={t('복사', 'Copy')} onClick={() => copy(text, toast, done)}>⧉</button>
      </div>
      <pre>{text}</pre>
    </div>
  );
  return (
    <section className="info-section" data-testid="info-ai">
      <h4>{t('AI 생성 정보', 'AI generation info')}</h4>
      <div className="ai-tool">
        <strong>{ai.tool}</strong>
        <button type="button" title={t('원본 메타 전체 복사', 'Copy full raw metadata')}
          onClick={() => copy(ai.raw, toast, t('원본 메타가 복사되었습니다', 'Raw metadata copied'))}>⧉</button>
      </div>
      {block(t('프롬프트', 'Prompt'), ai.prompt, t('프롬프트가 복사되었습니다', 'Prompt copied'))}
      {block(t('네거티브 프롬프트', 'Negative prompt'), ai.negative, t('네거티브 프롬프트가 복사되었습니다', 'Negative prompt copied'))}
      <div className="ai-params">
        {ai.params.map(([k, v], i) => (
          <span key={`${i}:${k}`} className="ai-param" title={`${k}: ${v}`}><b>{k}</b> {v}</span>
        ))}
      </div>
    </section>
  );
}

function HashRow({ path, toast }: { path: string; toast: InfoSheetProps['toast'] }) {
  const [hash, setHash] = useState('');
  const [busy, setBusy] = useState(false);
  const compute = () => {
    setBusy(true);
    api.hashFile(path).then(setHash, (e) => toast(errorText(e), 'error')).finally(() => setBusy(false));
  };
  return (
    <section className="info-section">
      <h4>SHA-256</h4>
      {hash ? (
        <code className="info-hash" data-testid="info-hash" title={t('클릭하여 복사', 'Click to copy')}
          onClick={() => copy(hash, toast, t('해시가 복사되었습니다', 'Hash copied'))}>{hash}</code>
      ) : (
        <button type="button" data-testid="info-hash-compute" disabled={busy} onClick={compute}>
          {busy ? t('계산 중…', 'Computing…') : t('계산', 'Compute')}
        </button>
      )}
    </section>
  );
}

// Here a file is hidden by its name alone: the box shows it and cannot change it.
const HIDDEN_BY_NAME = () =>
  t('이 시스템에서는 이름이 점(.)으로 시작하면 숨김 파일입니다. 숨기려면 이름을 바꾸세요.',
    'On this system a file is hidden when its name starts with a dot (.). Rename it to hide or show it.');

export function InfoSheet({ path, toast, changed, close }: InfoSheetProps) {
  const [info, setInfo] = useState<FileInfo | null>(null);
  const [meta, setMeta] = useState<FileMeta | null>(null);
  const [ai, setAi] = useState<AiInfo | null>(null);
  const [breakdown, setBreakdown] = useState<Breakdown | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useEscape(close);
  useEffect(() => {
    const down = (e: MouseEvent) => box.current && !box.current.contains(e.target as Node) && close();
    document.addEventListener('mousedown', down, true);
    return () => document.removeEventListener('mousedown', down, true);
  }, [close]);

  const loadInfo = useCallback(() => api.fileInfo(path).then((i) => setInfo(i as FileInfo), (e) => toast(errorText(e), 'error')), [path]);

  useEffect(() => {
    let live = true;
    void loadInfo();
    api.readFileMeta(path).then((m) => live && setMeta(m as FileMeta), () => live && setMeta({ comment: '', tags: [] }));
    if (mayHoldAiMeta(path)) {
      // Images from generators only; a back end without the reader answers an error, which is ignored.
      api.readAiMeta(path).then((pairs) => live && Array.isArray(pairs) && setAi(parseAiMeta(pairs as AiMetaEntry[])), () => undefined);
    }
    return () => {
      live = false;
    };
  }, [path]);

  useEffect(() => {
    if (!info?.isDir) return;
    let live = true;
    api.dirBreakdown(path).then((b) => live && setBreakdown(b as Breakdown), () => undefined);
    return () => {
      live = false;
    };
  }, [path, info?.isDir]);

  const setAttr = (readonly: boolean, hidden: boolean) => {
    api.setAttributes(path, readonly, hidden).then(() => {
      void loadInfo();
      changed();
    }, (e) => toast(errorText(e), 'error'));
  };

  return (
    <div className="info-backdrop">
      <aside ref={box} className="info-sheet" data-testid="info-sheet" role="dialog" aria-label={t('정보', 'Info')}>
        <header className="info-head">
          <strong>ℹ {t('정보', 'Info')}</strong>
          <button type="button" onClick={close}>{t('닫기', 'Close')} (Esc)</button>
        </header>
        {!info ? (
          <div className="info-loading">{t('불러오는 중…', 'Loading…')}</div>
        ) : (
          <div className="info-body">
            <h3 className="info-name" title={info.path}>{shownText(info.name)}</h3>
            <div className="info-path">{shownText(info.path)}</div>
            <dl className="info-grid">
              <dt>{t('종류', 'Type')}</dt><dd>{typeText(info)}</dd>
              {info.linkTarget && (<><dt>{t('링크 대상', 'Link target')}</dt><dd>{shownText(info.linkTarget)}</dd></>)}
              <dt>{t('크기', 'Size')}</dt>
              <dd data-testid="info-size">{info.isDir && !breakdown ? t('계산 중…', 'Computing…') : (() => {
                const size = info.isDir ? breakdown!.totalSize : info.size;
                return `${formatSize(size)} (${grouped(size)} B)`;
              })()}</dd>
              {info.isDir && breakdown && (<><dt>{t('항목', 'Items')}</dt>
                <dd>{t('파일 {f} · 폴더 {d}', '{f} files · {d} folders', { f: grouped(breakdown.totalFiles), d: grouped(breakdown.totalDirs) })}</dd></>)}
              <dt>{t('만든 날짜', 'Created')}</dt><dd>{when(info.created)}</dd>
              <dt>{t('수정한 날짜', 'Modified')}</dt><dd>{when(info.modified)}</dd>
              <dt>{t('액세스', 'Accessed')}</dt><dd>{when(info.accessed)}</dd>
            </dl>
            <section className="info-section info-attrs">
              <label><input type="checkbox" data-testid="info-readonly" checked={info.readonly}
                onChange={(e) => setAttr(e.target.checked, info.hidden)} /> {t('읽기 전용', 'Read-only')}</label>
              <label title={HIDDEN_BY_NAME()}><input type="checkbox" data-testid="info-hidden" checked={info.hidden} readOnly disabled /> {t('숨김', 'Hidden')}</label>
              <div className="dim info-hidden-note" data-testid="info-hidden-note">{HIDDEN_BY_NAME()}</div>
            </section>
            {meta && <TagEditor key={path} path={path} initial={meta} toast={toast} />}
            {ai && <AiBlock ai={ai} toast={toast} />}
            {info.isDir ? (
              <section className="info-section">
                {breakdown ? <BreakdownCharts b={breakdown} /> : <div className="dim">{t('폴더 구성 분석 중…', 'Analyzing folder…')}</div>}
              </section>
            ) : (
              <HashRow path={path} toast={toast} />
            )}
          </div>
        )}
      </aside>
    </div>
  );
}
