// Files of no known kind: the first part of the file as text, with search,
// a choice of encoding, "load more" in steps up to 8 MiB, and hex pages.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../api/api';
import { formatSize } from '../../api/format';
import { t, tp } from '../../i18n/lang';
import { TEXTS } from '../../i18n/texts';
import { EncodingChoice, HeaderControls, ctrlKey, onWindowKey } from '../frame';
import type { ViewerProps } from '../registry';
import { findMatches, matchCounter, stepMatch } from '../textSearch';

export const FIRST_READ = 524_288;
export const LARGEST_READ = 8_388_608;
export const HEX_PAGE = 65_536;

interface HexPage { text: string; total: number; offset: number; shown: number }

const grouped = (n: number) => n.toLocaleString();

export default function TextViewer({ descriptor }: ViewerProps<'text'>) {
  const { path } = descriptor;
  const [content, setContent] = useState({ text: descriptor.text, truncated: descriptor.truncated, binary: descriptor.binary });
  const [limit, setLimit] = useState(FIRST_READ);
  const [encoding, setEncoding] = useState('utf-8');
  const [hex, setHex] = useState(false);
  const [page, setPage] = useState<HexPage | null>(null);
  const [query, setQuery] = useState('');
  const [current, setCurrent] = useState(0);
  const search = useRef<HTMLInputElement>(null);
  const currentMark = useRef<HTMLElement>(null);
  const live = useRef(true);
  useEffect(() => () => { live.current = false; }, []);

  function reread(nextLimit: number, nextEncoding: string) {
    setLimit(nextLimit);
    setEncoding(nextEncoding);
    api.readTextEnc(path, nextLimit, nextEncoding).then((r) => {
      if (live.current) setContent({ text: r.text, truncated: r.truncated, binary: r.binary });
    }, () => undefined);
  }

  function loadHex(offset: number) {
    api.readHex(path, Math.max(0, offset), HEX_PAGE).then((r) => {
      if (live.current) setPage(r as HexPage);
    }, () => undefined);
  }

  function toggleHex() {
    if (!hex && !page) loadHex(0);
    setHex(!hex);
  }

  const matches = useMemo(() => (hex ? [] : findMatches(content.text, query)), [content.text, query, hex]);
  useEffect(() => {
    setCurrent(0);
  }, [content.text, query, hex]);
  useLayoutEffect(() => {
    currentMark.current?.scrollIntoView?.({ block: 'center' });
  }, [current, matches]);

  useEffect(() => onWindowKey((e) => {
    if (ctrlKey(e) && (e.key === 'f' || e.key === 'F') && !hex) {
      e.preventDefault();
      e.stopPropagation();
      search.current?.focus();
    }
  }), [hex]);

  function searchKey(e: React.KeyboardEvent<HTMLInputElement>) {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      setCurrent((c) => stepMatch(c, matches.length, e.shiftKey ? -1 : 1));
    } else if (e.key === 'Escape' && query !== '') {
      e.preventDefault();
      setQuery('');
      e.currentTarget.blur();
    }
  }

  const counter = matchCounter(current, matches.length);
  return (
    <>
      <HeaderControls>
        {!hex && (
          <>
            <input ref={search} className="viewer-search" data-viewer-search="" data-testid="viewer-search" value={query}
              placeholder={t('검색 (Ctrl+F)', 'Search (Ctrl+F)')} onChange={(e) => setQuery(e.target.value)} onKeyDown={searchKey} />
            {query !== '' && <span className="viewer-count" data-testid="viewer-count">{counter ?? t('없음', 'None')}</span>}
            <EncodingChoice value={encoding} onChange={(v) => reread(limit, v)} />
            {content.truncated && limit < LARGEST_READ && (
              <button type="button" data-testid="viewer-more" onClick={() => reread(Math.min(limit * 4, LARGEST_READ), encoding)}>
                {t('더 읽기', 'Load more')} ({formatSize(limit)} →)
              </button>
            )}
            {content.truncated && <span className="viewer-note" data-testid="viewer-partial">{t('(일부만 표시)', '(partial)')}</span>}
            {content.binary && <span className="viewer-note">{t('(바이너리)', '(binary)')}</span>}
          </>
        )}
        {hex && page && (
          <>
            <button type="button" data-testid="hex-prev" disabled={page.offset === 0}
              onClick={() => loadHex(page.offset - HEX_PAGE)}>◀ {t('이전', 'Previous')}</button>
            <span className="viewer-note" data-testid="hex-range">
              {grouped(page.offset)} ~ {grouped(page.offset + page.shown)} / {grouped(page.total)} B
            </span>
            <button type="button" data-testid="hex-next" disabled={page.offset + page.shown >= page.total}
              onClick={() => loadHex(page.offset + HEX_PAGE)}>{t('다음', 'Next')} ▶</button>
          </>
        )}
        <button type="button" data-testid="viewer-hex" onClick={toggleHex}>{hex ? t('텍스트', 'Text') : 'Hex'}</button>
      </HeaderControls>
      {hex
        ? <pre className="viewer-text viewer-hex" data-testid="hex-text">{page ? page.text : tp(TEXTS.loading)}</pre>
        : <pre className="viewer-text" data-testid="viewer-text">{highlighted(content.text, matches, query.length, current, currentMark)}</pre>}
    </>
  );
}

/** The text as plain runs with each match marked, the current one distinctly. */
function highlighted(text: string, matches: number[], length: number, current: number, currentRef: React.Ref<HTMLElement>) {
  if (matches.length === 0) return text;
  const out: React.ReactNode[] = [];
  let at = 0;
  matches.forEach((m, i) => {
    if (m > at) out.push(text.slice(at, m));
    out.push(
      <mark key={i} className={i === current ? 'current' : undefined} ref={i === current ? currentRef : undefined}>
        {text.slice(m, m + length)}
      </mark>,
    );
    at = m + length;
  });
  if (at < text.length) out.push(text.slice(at));
  return out;
}
