// The settings dialog: pages of settings in groups, search, the changed
// filter, reset with undo, export and import (the parts in `dialogParts.tsx`).
// Every change applies at once.
import { useEffect, useMemo, useRef, useState } from 'react';
import { systemLang, t, tp } from '../../i18n/lang';
import { settingDescriptors } from '../../settings/descriptors';
import type { Settings } from '../../settings/settings';
import type { ToastType } from '../services/toasts';
import type { Keymap } from '../ops/keys/keymap';
import { PageBody, SearchResults, SettingsFooter, useDialogDismiss } from './dialogParts';
import { NAV, type OpenRequest, type PageId, groupOf, pageTitle, startPage } from './pages';
import { changedSettings } from './search';
import type { Tool } from './SpecialPages';
import './settings.css';

const FLASH_MS = 1800;

export interface SettingsDialogProps {
  request: OpenRequest;
  settings: Settings;
  update(patch: Partial<Settings>): void;
  keymap: Keymap;
  setKeymap(map: Keymap): void;
  toast(message: string, type?: ToastType): void;
  checkUpdates(): void;
  openTool(tool: Tool): void;
  close(): void;
  /** Reloads the page after an import (tests replace it). */
  reload?(): void;
}

export function SettingsDialog(props: SettingsDialogProps) {
  const { settings, update, close } = props;
  const descriptors = useMemo(() => settingDescriptors(systemLang()), []);
  const [page, setPage] = useState<PageId>(() => startPage(props.request, descriptors));
  const [query, setQuery] = useState('');
  const [changedOnly, setChangedOnly] = useState(false);
  const focusKey = props.request.focus ?? null;
  const [flashKey, setFlashKey] = useState<string | null>(focusKey);
  const [advancedOpen, setAdvancedOpen] = useState(() => !!descriptors.find((d) => d.key === focusKey)?.advanced);
  const box = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const keymapBusy = useRef(false);

  const changed = changedSettings(descriptors, settings);
  const searching = query.trim() !== '' || changedOnly;

  // The focused setting: scrolled to the middle and flashing for a moment.
  useEffect(() => {
    if (!focusKey) return;
    const row = [...(body.current?.querySelectorAll('.set-row[data-key]') ?? [])].find((r) => r.getAttribute('data-key') === focusKey);
    row?.scrollIntoView?.({ block: 'center' });
    const timer = setTimeout(() => setFlashKey(null), FLASH_MS);
    return () => clearTimeout(timer);
  }, [focusKey]);

  // Escape first clears the search, then closes; the key-map editor keeps it while recording.
  const clearSearch = () => {
    setQuery('');
    setChangedOnly(false);
  };
  useDialogDismiss(box, keymapBusy, searching, clearSearch, close);

  const openPage = (id: PageId) => {
    setQuery('');
    setChangedOnly(false);
    setPage(id);
  };

  const pageHasChanges = (id: PageId) => changed.some((d) => d.group === id);

  const group = groupOf(page);
  return (
    <div className="dialog-backdrop settings-backdrop">
      <div ref={box} className="dialog settings-dialog" role="dialog" aria-label={t('설정', 'Settings')}>
        <header className="set-head">
          <h3>{t('⚙ 설정', '⚙ Settings')}</h3>
          <input
            className="set-search"
            autoFocus={!focusKey}
            value={query}
            placeholder={t('설정 검색…  (예: 숨김, 썸네일, 단축키, 플러그인)', 'Search settings…  (e.g. hidden, thumbnail, shortcut, plugin)')}
            onChange={(e) => setQuery(e.target.value)}
            onKeyDown={(e) => e.key !== 'Escape' && e.stopPropagation()}
          />
          <button
            className={`set-changed-toggle${changedOnly ? ' on' : ''}`}
            aria-pressed={changedOnly}
            title={t('기본값에서 바꾼 설정만 보기', 'Show only settings changed from defaults')}
            onClick={() => setChangedOnly(!changedOnly)}
          >
            {t('바꾼 항목 {n}', 'Changed {n}', { n: changed.length })}
          </button>
        </header>
        <div className="set-main">
          <nav className={`set-nav${searching ? ' dimmed' : ''}`}>
            {NAV.map((g, i) => (
              <div key={g.id}>
                {i === NAV.length - 1 && <hr />}
                <button
                  className={`set-nav-group${g === group && !searching ? ' active' : ''}`}
                  data-group={g.id}
                  onClick={() => openPage(g.pages[0].id)}
                >
                  {tp(g.label)}
                  {g.pages.some((p) => pageHasChanges(p.id)) && <span className="set-dot">●</span>}
                </button>
              </div>
            ))}
          </nav>
          <div className="set-content" ref={body}>
            {searching ? (
              <SearchResults descriptors={descriptors} changed={changed} changedOnly={changedOnly} query={query}
                settings={settings} update={update} openPage={openPage} />
            ) : (
              <>
                {group.pages.length > 1 && (
                  <div className="set-subtabs" role="tablist">
                    {group.pages.map((p) => (
                      <button key={p.id} role="tab" aria-selected={p.id === page} className={p.id === page ? 'active' : ''}
                        data-page={p.id} onClick={() => openPage(p.id)}>
                        {tp(p.label)}
                        {pageHasChanges(p.id) && <span className="set-dot">●</span>}
                      </button>
                    ))}
                  </div>
                )}
                <h3 className="set-page-title" data-page={page}>{pageTitle(page)}</h3>
                <PageBody props={props} page={page} flashKey={flashKey} advancedOpen={advancedOpen} setAdvancedOpen={setAdvancedOpen}
                  setKeymapBusy={(b) => (keymapBusy.current = b)} />
              </>
            )}
          </div>
        </div>
        <SettingsFooter props={props} descriptors={descriptors} changed={changed} />
      </div>
    </div>
  );
}
