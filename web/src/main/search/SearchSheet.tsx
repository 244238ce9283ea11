// The global search dialog: name masks or patterns, content, size, date and
// depth over the folder and all its subfolders, with hits streaming in. A hit
// is jumped to, opened, or all hits are fed to the panel as a flat list.
import { useEffect, useMemo, useRef, useState } from 'react';
import { formatSize, formatTime, shownText } from '../../api/format';
import { t, tp } from '../../i18n/lang';
import { readSearchHistory } from '../../settings/stored';
import { iconOf } from '../list/rowParts';
import { EMPTY_FIELDS, type SearchFields, filtersSet } from './filters';
import { SHOWN_HITS, type SearchHit, hitFolder } from './hits';
import { type SearchState, useSearch } from './useSearch';
import './search.css';

export interface SearchSheetProps {
  root: string;
  jump(hit: SearchHit, name: string): void;
  open(hit: SearchHit, name: string): void;
  feed(hits: SearchHit[], name: string): void;
  close(): void;
}

const PAGE = 15;

const HELP_ROWS: [string, readonly [string, string]][] = [
  ['보고서', ["이름에 '보고서'가 포함된 파일·폴더", "Name contains '보고서'"]],
  ['*.psd *.png', ['여러 마스크 — 공백·;·, 로 구분', 'Multiple masks — space/;/, separated']],
  ['기획*.hwp', ['* 는 여러 글자, ? 는 한 글자', '* = any run, ? = one char']],
  ['*.ts | node_modules\\ dist\\', ["| 뒤는 제외 — '폴더\\'는 폴더 진입 자체를 건너뜀", "After | = exclude — 'dir\\' skips descending"]],
  ['* | *.tmp *.bak', ['전부 찾되 임시 파일 제외', 'Everything except temp files']],
  ['"my file*"', ['공백이 든 마스크는 따옴표로', 'Quote masks containing spaces']],
  ['^(19|20)\\d\\d', ['정규식은 .* 토글을 켜고 입력', 'Turn on the .* toggle for regex']],
];

function statusText(s: SearchState): string {
  switch (s.status) {
    case 'invalid':
      return s.error || t(
        '필터 값을 읽을 수 없습니다 — 크기는 10k/50M, 날짜는 2026-01-01 또는 7d 형식',
        'Invalid filter — sizes like 10k/50M, dates like 2026-01-01 or 7d',
      );
    case 'searching':
      return t('찾는 중… {n}개 발견', 'Searching… {n} found', { n: s.hits.length });
    case 'done': {
      const d = s.done!;
      const cap = d.truncated ? t('+ (상한 도달)', '+ (limit reached)') : '';
      return t('{n}개{cap} · {sec}초', '{n} results{cap} · {sec}s', { n: d.total, cap, sec: (d.elapsedMs / 1000).toFixed(1) });
    }
    default:
      return t('마스크·내용·크기·날짜로 하위 폴더 전체를 검색합니다', 'Search all subfolders by mask, content, size and date');
  }
}

function Chip({ on, label, title, toggle }: { on: boolean; label: string; title: string; toggle(): void }) {
  return (
    <button type="button" className={`search-chip${on ? ' on' : ''}`} title={title} aria-pressed={on} tabIndex={-1}
      onMouseDown={(e) => e.preventDefault()} onClick={toggle}>{label}</button>
  );
}

export function SearchSheet({ root, jump, open, feed, close }: SearchSheetProps) {
  const [fields, setFields] = useState<SearchFields>(EMPTY_FIELDS);
  const [showFilters, setShowFilters] = useState(false);
  const [help, setHelp] = useState(false);
  const [hi, setHi] = useState(-1);
  const search = useSearch(root, fields);
  const history = useMemo(readSearchHistory, []);
  const box = useRef<HTMLDivElement>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const set = <K extends keyof SearchFields>(key: K, value: SearchFields[K]) => setFields((f) => ({ ...f, [key]: value }));
  const hits = search.hits;
  const shown = hits.slice(0, SHOWN_HITS);
  const at = hits.length === 0 ? -1 : Math.min(Math.max(hi, 0), shown.length - 1);

  useEffect(() => setHi(-1), [fields]);
  useEffect(() => {
    list.current?.querySelector('.search-hit.hi')?.scrollIntoView?.({ block: 'nearest' });
  }, [at]);

  // Every way out cancels the search first.
  const finish = (act?: () => void) => {
    search.stop();
    close();
    act?.();
  };
  const latest = useRef({ finish, at, shown, hits, help, fields });
  latest.current = { finish, at, shown, hits, help, fields };

  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      const l = latest.current;
      const move = (step: number) => setHi(Math.max(0, Math.min(l.shown.length - 1, Math.max(l.at, 0) + step)));
      const hit = l.shown[l.at];
      const ctrl = e.ctrlKey || e.metaKey;
      if (e.key === 'Escape') {
        if (l.help) setHelp(false);
        else l.finish();
      } else if (e.key === 'ArrowDown') move(1);
      else if (e.key === 'ArrowUp') move(-1);
      else if (e.key === 'PageDown') move(PAGE);
      else if (e.key === 'PageUp') move(-PAGE);
      else if (ctrl && (e.key === 'b' || e.key === 'B')) {
        if (l.hits.length > 0) l.finish(() => feed(l.hits, l.fields.name));
      } else if (e.key === 'Enter' && !e.isComposing) {
        if (!hit) return;
        l.finish(() => (ctrl ? open : jump)(hit, l.fields.name));
      } else return;
      e.preventDefault();
      e.stopPropagation();
    };
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) latest.current.finish();
    };
    window.addEventListener('keydown', key, true);
    document.addEventListener('mousedown', down, true);
    return () => {
      window.removeEventListener('keydown', key, true);
      document.removeEventListener('mousedown', down, true);
    };
  }, [jump, open, feed]);

  const filtersOn = showFilters || filtersSet(fields);
  const more = hits.length - shown.length;

  return (
    <div className="search-backdrop">
      <div ref={box} className="search-sheet" role="dialog" aria-label={t('전역 검색', 'Global search')} data-testid="search-sheet">
        <header className="search-head">
          <strong>🔍 {t('전역 검색', 'Global search')}</strong>
          <span className="search-root" title={root}>{shownText(root)}</span>
          <button type="button" className={`search-chip${help ? ' on' : ''}`} title={t('검색 문법 도움말', 'Search syntax help')}
            onClick={() => setHelp((h) => !h)}>?</button>
        </header>
        {help && (
          <div className="search-help">
            {HELP_ROWS.map(([example, note]) => (
              <div key={example} className="search-help-row" onClick={() => {
                set('name', example);
                setHelp(false);
                nameField.current?.focus();
              }}>
                <code>{example}</code><span>{tp(note)}</span>
              </div>
            ))}
          </div>
        )}
        <div className="search-bar">
          <input ref={nameField} autoFocus className="search-name" list="search-history" data-testid="search-name"
            placeholder={t('이름 마스크 — 예: *.psd 기획* | temp\\  (Enter: 이동, Ctrl+Enter: 열기)', 'Name mask — e.g. *.psd draft* | temp\\  (Enter: jump, Ctrl+Enter: open)')}
            value={fields.name} onChange={(e) => set('name', e.target.value)} />
          <datalist id="search-history">{history.map((h) => <option key={h} value={h} />)}</datalist>
          <Chip on={fields.nameRegex} label=".*" title={t('이름을 정규식으로 해석', 'Treat name as regex')} toggle={() => set('nameRegex', !fields.nameRegex)} />
          <Chip on={filtersOn} label={t('필터', 'Filters')} title={t('크기·날짜·깊이 필터', 'Size/date/depth filters')} toggle={() => setShowFilters((v) => !v)} />
        </div>
        <div className="search-bar">
          <input className="search-text" data-testid="search-text"
            placeholder={t('내용에 포함된 텍스트… (비우면 이름으로만 검색)', 'Text inside files… (empty = names only)')}
            value={fields.text} onChange={(e) => set('text', e.target.value)} />
          <Chip on={fields.caseSensitive} label="Aa" title={t('대소문자 구분', 'Case sensitive')} toggle={() => set('caseSensitive', !fields.caseSensitive)} />
          <Chip on={fields.wholeWords} label={t('단어', 'Word')} title={t('단어 단위로 일치', 'Whole words only')} toggle={() => set('wholeWords', !fields.wholeWords)} />
          <Chip on={fields.textRegex} label=".*" title={t('내용을 정규식으로 해석', 'Treat text as regex')} toggle={() => set('textRegex', !fields.textRegex)} />
          <Chip on={fields.invert} label="NOT" title={t('이 텍스트를 포함하지 않는 파일 찾기', 'Find files NOT containing the text')} toggle={() => set('invert', !fields.invert)} />
        </div>
        {filtersOn && (
          <div className="search-filters">
            <label>{t('크기', 'Size')}</label>
            <input data-testid="search-min-size" placeholder="10k" value={fields.minSize} onChange={(e) => set('minSize', e.target.value)} />
            <span>~</span>
            <input data-testid="search-max-size" placeholder="50M" value={fields.maxSize} onChange={(e) => set('maxSize', e.target.value)} />
            <label>{t('수정일', 'Modified')}</label>
            <input data-testid="search-newer" placeholder="7d · 2026-01-01" value={fields.newer} onChange={(e) => set('newer', e.target.value)} />
            <span>~</span>
            <input data-testid="search-older" placeholder={t('어제=1d', 'yesterday=1d')} value={fields.older} onChange={(e) => set('older', e.target.value)} />
            <label title={t('0 = 현재 폴더만, 비우면 무제한', '0 = this folder only, empty = unlimited')}>{t('깊이', 'Depth')}</label>
            <input data-testid="search-depth" placeholder={t('무제한', '∞')} value={fields.depth} onChange={(e) => set('depth', e.target.value)} />
          </div>
        )}
        <div className={`search-status ${search.status}`} data-testid="search-status" data-status={search.status}>{statusText(search)}</div>
        <div ref={list} className="search-hits" role="listbox">
          {shown.map((h, i) => (
            <div key={`${i}:${h.path}`} role="option" aria-selected={i === at} className={`search-hit${i === at ? ' hi' : ''}`}
              data-path={h.path} onMouseEnter={() => setHi(i)} onDoubleClick={() => finish(() => jump(h, fields.name))}>
              <span className="search-hit-icon">{iconOf({ ...h, ext: '', hidden: false, readonly: false })}</span>
              <span className="search-hit-name">{shownText(h.name)}</span>
              <span className="search-hit-dir" title={h.path}>{shownText(hitFolder(h))}</span>
              <span className="search-hit-size">{h.isDir ? '' : formatSize(h.size)}</span>
              <span className="search-hit-date">{formatTime(h.modified)}</span>
            </div>
          ))}
          {more > 0 && (
            <div className="search-more">
              {t('…외 {n}개 — 패널로 보내면 전체를 볼 수 있습니다', '…and {n} more — feed to panel to see all', { n: more })}
            </div>
          )}
        </div>
        <footer className="search-foot">
          <span>{t('Enter 이동 · Ctrl+Enter 열기 · Esc 닫기', 'Enter jump · Ctrl+Enter open · Esc close')}</span>
          <button type="button" data-testid="search-feed" disabled={hits.length === 0}
            title={t('검색 결과 전체를 활성 패널의 평면 목록으로 표시 (Ctrl+B)', 'Show all results as a flat list in the active panel (Ctrl+B)')}
            onClick={() => finish(() => feed(hits, fields.name))}>
            {t('패널로 보내기', 'Feed to panel')} <kbd>Ctrl+B</kbd>
          </button>
        </footer>
      </div>
    </div>
  );
}
