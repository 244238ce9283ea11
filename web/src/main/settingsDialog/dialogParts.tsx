// The parts of the settings dialog around its pages: the search results,
// the body of the chosen page, the footer with reset (and its undo), export
// and import, and closing on Escape or a press outside.
import { type RefObject, useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import type { SettingDescriptor, SettingGroup } from '../../settings/descriptors';
import type { Settings } from '../../settings/settings';
import { exportSettingsToFile, importSettingsFromFile } from '../../settings/transferFiles';
import { KeymapEditor } from '../ops/ui/KeymapEditor';
import { errorText } from '../services/toasts';
import { AiPage } from './AiPage';
import { AppearancePage } from './AppearancePage';
import { GroupBody } from './GroupBody';
import { type PageId, SETTING_PAGES, pageTitle } from './pages';
import { resetConfirmText, resetPlan, searchPages, searchSettings } from './search';
import { SettingRow } from './SettingRow';
import type { SettingsDialogProps } from './SettingsDialog';
import { AboutPage, PluginsPage, PreviewMapPage } from './SpecialPages';

const RELOAD_AFTER_IMPORT_MS = 700;

export interface ResultsProps {
  descriptors: readonly SettingDescriptor[];
  changed: readonly SettingDescriptor[];
  changedOnly: boolean;
  query: string;
  settings: Settings;
  update(patch: Partial<Settings>): void;
  openPage(id: PageId): void;
}

/** What a search (or the changed filter) finds: pages to go to and the settings themselves. */
export function SearchResults({ descriptors, changed, changedOnly, query, settings, update, openPage }: ResultsProps) {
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
}

export interface PageBodyProps {
  props: SettingsDialogProps;
  page: PageId;
  flashKey: string | null;
  advancedOpen: boolean;
  setAdvancedOpen(open: boolean): void;
  /** The key-map editor records a key: Escape is its own. */
  setKeymapBusy(busy: boolean): void;
}

export function PageBody({ props, page, flashKey, advancedOpen, setAdvancedOpen, setKeymapBusy }: PageBodyProps) {
  const { settings, update, toast } = props;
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
      return <KeymapEditor map={props.keymap} setMap={props.setKeymap} toast={toast} setBusy={setKeymapBusy} />;
    case 'ai':
      return <AiPage settings={settings} update={update} toast={toast} />;
    case 'plugins':
      return <PluginsPage openTool={props.openTool} />;
    case 'about':
      return <AboutPage checkUpdates={props.checkUpdates} toast={toast} />;
    default:
      return null;
  }
}

/** Escape first clears the search, then closes; a press outside closes. */
export function useDialogDismiss(box: RefObject<HTMLDivElement | null>, keymapBusy: RefObject<boolean>, searching: boolean,
  clearSearch: () => void, close: () => void) {
  const latest = useRef({ searching, close, clearSearch });
  latest.current = { searching, close, clearSearch };
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || keymapBusy.current) return;
      e.preventDefault();
      e.stopPropagation();
      if (latest.current.searching) latest.current.clearSearch();
      else latest.current.close();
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
}

export interface FooterProps {
  props: SettingsDialogProps;
  descriptors: readonly SettingDescriptor[];
  changed: readonly SettingDescriptor[];
}

export function SettingsFooter({ props, descriptors, changed }: FooterProps) {
  const { settings, update, toast, close } = props;
  const [confirming, setConfirming] = useState(false);
  const [undo, setUndo] = useState<Partial<Settings> | null>(null);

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

  return (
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
  );
}
