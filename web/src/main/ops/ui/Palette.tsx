// The command palette: fuzzy search over commands and visited folders.
import { useEffect, useMemo, useRef, useState } from 'react';
import { t } from '../../../i18n/lang';
import { DYNAMIC_DELAY_MS, type PaletteCommand, mergeResults, rankCommands } from '../menus/palette';

export interface PaletteProps {
  commands: readonly PaletteCommand[];
  /** Results asked for a query a moment after it last changed. */
  dynamic?(query: string): Promise<PaletteCommand[]>;
  close(): void;
}

export function Palette({ commands, dynamic, close }: PaletteProps) {
  const [query, setQuery] = useState('');
  const [hi, setHi] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [found, setFound] = useState<PaletteCommand[]>([]);
  const shown = useMemo(() => mergeResults(found, rankCommands(commands, query)), [found, commands, query]);

  useEffect(() => {
    if (!dynamic || query === '') return setFound([]);
    let latest = true;
    const timer = setTimeout(() => void dynamic(query).then((r) => latest && setFound(r)), DYNAMIC_DELAY_MS);
    return () => {
      latest = false;
      clearTimeout(timer);
    };
  }, [query, dynamic]);
  const at = Math.min(hi, Math.max(0, shown.length - 1));

  useEffect(() => {
    setHi(0);
  }, [query]);
  useEffect(() => {
    list.current?.querySelector('.pal-item.hi')?.scrollIntoView?.({ block: 'nearest' });
  }, [at]);
  useEffect(() => {
    const down = (e: MouseEvent) => box.current && !box.current.contains(e.target as Node) && close();
    document.addEventListener('mousedown', down, true);
    return () => document.removeEventListener('mousedown', down, true);
  }, [close]);

  const run = (c: PaletteCommand | undefined) => {
    if (!c) return;
    close();
    setTimeout(() => c.run(), 0);
  };

  return (
    <div className="palette-backdrop">
      <div ref={box} className="palette" role="dialog" aria-label={t('명령 팔레트', 'Command Palette')}>
        <input
          autoFocus
          className="palette-input"
          placeholder={t('명령 검색…  (예: 복사, 새 폴더, 숨김, 플러그인, C:)', 'Search commands…  (e.g. copy, new folder, hidden, plugin, C:)')}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            e.stopPropagation();
            if (e.key === 'ArrowDown') setHi(Math.min(at + 1, shown.length - 1));
            else if (e.key === 'ArrowUp') setHi(Math.max(at - 1, 0));
            else if (e.key === 'Enter') run(shown[at]);
            else if (e.key === 'Escape') close();
            else return;
            e.preventDefault();
          }}
        />
        <div ref={list} className="palette-list" role="listbox">
          {shown.length === 0 && <div className="pal-empty">{t('일치하는 명령이 없습니다', 'No matching commands')}</div>}
          {shown.map((c, i) => (
            <div
              key={c.id}
              role="option"
              aria-selected={i === at}
              className={`pal-item${i === at ? ' hi' : ''}`}
              data-command={c.id}
              onMouseEnter={() => setHi(i)}
              onMouseDown={(e) => {
                e.preventDefault();
                run(c);
              }}
            >
              <span className="pal-title">{c.title}</span>
              <span className="pal-hint">{c.hint}</span>
              {c.shortcut && <span className="pal-sc">{c.shortcut}</span>}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
