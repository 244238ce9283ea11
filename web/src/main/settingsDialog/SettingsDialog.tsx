// The settings dialog: pages of settings in groups, search, the changed
// filter, reset with undo, export and import. Every change applies at once.
import { useEffect, useMemo, useRef, useState } from 'react';
import { systemLang, t, tp } from '../../i18n/lang';
import { SECTIONS, type SettingDescriptor, type SettingGroup, settingDescriptors } from '../../settings/descriptors';
import type { Settings } from '../../settings/settings';
import { exportSettingsToFile, importSettingsFromFile } from '../../settings/transferFiles';
import { errorText, type ToastType } from '../services/toasts';
import { KeymapEditor } from '../ops/ui/KeymapEditor';
import type { Keymap } from '../ops/keys/keymap';
import { AiPage } from './AiPage';
import { AppearancePage } from './AppearancePage';
import { NAV, type OpenRequest, type PageId, SETTING_PAGES, groupOf, pageTitle, startPage } from './pages';
import { changedSettings, isChanged, resetConfirmText, resetPlan, searchPages, searchSettings } from './search';
import { SettingRow } from './SettingRow';
import { AboutPage, PluginsPage, PreviewMapPage, ThumbCacheRow, type Tool } from './SpecialPages';
import './settings.css';

const FLASH_MS = 1800;
const RELOAD_AFTER_IMPORT_MS = 700;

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

function GroupBody({ group, props, focus, advancedOpen, setAdvancedOpen }: {
  group: SettingGroup;
  props: SettingsDialogProps;
  focus: string | null;
  advancedOpen: boolean;
  setAdvancedOpen(open: boolean): void;
}) {
  const all = useMemo(() => settingDescriptors(systemLang()).filter((d) => d.group === group), [group]);
  const advanced = all.filter((d) => d.advanced);
  const row = (d: SettingDescriptor) => (
    <SettingRow key={d.key} d={d} settings={props.settings} update={props.update} flash={focus === d.key} />
  );
  return (
    <div className="set-page-body">
      {SECTIONS[group].map(([id, label]) => {
        const list = all.filter((d) => d.section === id && !d.advanced);
        const cacheRow = group === 'files' && id === 'thumbs';
        if (list.length === 0 && !cacheRow) return null;
        return (
          <section key={id} className="set-section" data-section={id}>
            <h4>{tp(label)}</h4>
            {list.map(row)}
            {cacheRow && <ThumbCacheRow toast={props.toast} />}
          </section>
        );
      })}
      {advanced.length > 0 && (
        <section className="set-advanced">
          <button className="set-advanced-toggle" onClick={() => setAdvancedOpen(!advancedOpen)}>
            {advancedOpen ? '▾' : '▸'} {t('고급 — 프로그램 경로 ({n})', 'Advanced — program paths ({n})', { n: advanced.length })}
            {advanced.some((d) => isChanged(d, props.settings)) && <span className="set-dot">●</span>}
          </button>
          {advancedOpen && advanced.map(row)}
        </section>
      )}
    </div>
  );
}

export function SettingsDialog(props: SettingsDialogProps) {
  const { settings, update, toast, close } = props;
  const descriptors = useMemo(() => settingDescriptors(systemLang()), []);
  const [page, setPage] = useState<PageId>(() => startPage(props.request, descriptors));
  const [query, setQuery] = useState('');
  const [changedOnly, setChangedOnly] = useState(false);
  const focusKey = props.request.focus ?? null;
  const [flashKey, setFlashKey] = useState<string | null>(focusKey);
  const [advancedOpen, setAdvancedOpen] = useState(() => !!descriptors.find((d) => d.key === focusKey)?.advanced);
  const [confirming, setConfirming] = useState(false);
  const [undo, setUndo] = useState<Partial<Settings> | null>(null);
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
  const latest = useRef({ searching, close });
  latest.current = { searching, close };
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || keymapBusy.current) return;
      e.preventDefault();
      e.stopPropagation();
      if (latest.current.searching) {
        setQuery('');
        setChangedOnly(false);
      } else latest.current.close();
    };
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) latest.current.close();
    };
    window.addEventListener('keydown', key, true);
    document.addEventListener('mousedown', down, true);
    return () => {
      window.removeEventListener('keydown', key, true);
      document.removeEventListener('mousedown', down, true);
    };
  }, []);

  const openPage = (id: PageId) => {
    setQuery('');
    setChangedOnly(false);
    setPage(id);
  };

  const doReset = () => {
    const plan = resetPlan(descriptors, settings);
    setConfirming(false);
    if (plan.count === 0) return;
    update(plan.patch);
    setUndo(plan.before);
    toast(t('설정 {n}개를 기본값으로 되돌렸습니다', 'Reset {n} settings to defaults', { n: plan.count }), 'ok');
  };
  const undoReset = () => {
    if (!undo) return;
    update(undo);
    setUndo(null);
    toast(t('되돌리기를 취소했습니다', 'Reset undone'), 'ok');
  };

  const doExport = async () => {
    try {
      const path = await exportSettingsToFile();
      if (path) toast(t('설정을 내보냈습니다 (즐겨찾기·탭 세션 포함)', 'Settings exported (favorites & tab session included)'), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  const doImport = async () => {
    try {
      const result = await importSettingsFromFile();
      if (!result) return;
      if (!result.ok) return toast(result.error, 'error');
      toast(t('{n}개 항목을 가져왔습니다 — 적용을 위해 다시 불러옵니다', 'Imported {n} items — reloading to apply', { n: result.count }), 'ok');
      setTimeout(props.reload ?? (() => location.reload()), RELOAD_AFTER_IMPORT_MS);
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };

  const pageHasChanges = (id: PageId) => changed.some((d) => d.group === id);

  const results = () => {
    const pool = changedOnly ? changed : descriptors;
    const found = query.trim() ? searchSettings(pool, query) : pool;
    const pages = changedOnly ? [] : searchPages(query);
    const heading = changedOnly
      ? t('바꾼 설정 ({n})', 'Changed settings ({n})', { n: found.length })
      : t('설정 ({n})', 'Settings ({n})', { n: found.length });
    return (
      <div className="set-results">
        {pages.length > 0 && (
          <section className="set-goto">
            <h4>{t('화면 바로가기', 'Go to page')}</h4>
            {pages.map((p) => (
              <button key={p.id} className="set-goto-page" data-page={p.id} onClick={() => openPage(p.id)}>
                {pageTitle(p.id)} →
              </button>
            ))}
          </section>
        )}
        {found.length > 0 ? (
          <section className="set-found">
            <h4>{heading}</h4>
            {found.map((d) => <SettingRow key={d.key} d={d} settings={settings} update={update} showWhere />)}
          </section>
        ) : (
          pages.length === 0 && (
            <div className="set-empty">
              {changedOnly && !query.trim()
                ? t('기본값에서 바꾼 설정이 없습니다', 'No settings changed from defaults')
                : t('일치하는 설정이 없습니다', 'No matching settings')}
            </div>
          )
        )}
      </div>
    );
  };

  const pageBody = () => {
    if ((SETTING_PAGES as readonly string[]).includes(page)) {
      return <GroupBody group={page as SettingGroup} props={props} focus={flashKey} advancedOpen={advancedOpen} setAdvancedOpen={setAdvancedOpen} />;
    }
    switch (page) {
      case 'previewmap':
        return <PreviewMapPage settings={settings} update={update} toast={toast} />;
      case 'theme':
      case 'bgeffect':
        return <AppearancePage view={page} toast={toast} />;
      case 'keymap':
        return <KeymapEditor map={props.keymap} setMap={props.setKeymap} toast={toast} setBusy={(b) => (keymapBusy.current = b)} />;
      case 'ai':
        return <AiPage settings={settings} update={update} toast={toast} />;
      case 'plugins':
        return <PluginsPage openTool={props.openTool} />;
      case 'about':
        return <AboutPage checkUpdates={props.checkUpdates} toast={toast} />;
      default:
        return null;
    }
  };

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
            {searching ? results() : (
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
                {pageBody()}
              </>
            )}
          </div>
        </div>
        <footer className="set-foot">
          <div className="set-reset-area">
            {confirming ? (
              <span className="set-confirm">
                {resetConfirmText(changed.length)}{' '}
                <button className="danger" onClick={doReset}>{t('되돌리기', 'Reset')}</button>
                <button onClick={() => setConfirming(false)}>{t('취소', 'Cancel')}</button>
              </span>
            ) : undo ? (
              <span className="set-undo">
                {t('기본값으로 되돌렸습니다.', 'Settings were reset.')}{' '}
                <button onClick={undoReset}>{t('실행 취소', 'Undo')}</button>
              </span>
            ) : (
              <button className="set-reset-all" disabled={changed.length === 0} onClick={() => setConfirming(true)}>
                {t('기본값 복원…', 'Reset to defaults…')}
              </button>
            )}
          </div>
          <button className="set-export" onClick={() => void doExport()}>{t('내보내기 (JSON)', 'Export (JSON)')}</button>
          <button className="set-import" onClick={() => void doImport()}>{t('가져오기…', 'Import…')}</button>
          <button className="primary" onClick={close}>{t('닫기', 'Close')}</button>
        </footer>
      </div>
    </div>
  );
}
