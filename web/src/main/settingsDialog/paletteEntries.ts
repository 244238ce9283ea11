// The palette's ways into the settings dialog: one entry per page with
// settings of its own kind, and one per setting.
import { systemLang, t, tp } from '../../i18n/lang';
import { settingDescriptors } from '../../settings/descriptors';
import type { PaletteCommand } from '../ops/menus/palette';
import { ALL_PAGES, type OpenRequest, type PageId, pageTitle } from './pages';

const NOT_IN_PALETTE: readonly PageId[] = ['theme', 'bgeffect', 'keymap', 'about'];

export function settingsCommands(open: (req: OpenRequest) => void): PaletteCommand[] {
  const pages = ALL_PAGES.filter((p) => !NOT_IN_PALETTE.includes(p.id)).map((p) => ({
    id: `settings-page:${p.id}`,
    title: t('설정: {label}', 'Settings: {label}', { label: pageTitle(p.id) }),
    hint: `settings ${p.words}`,
    shortcut: '',
    run: () => open({ tab: p.id }),
  }));
  const settings = settingDescriptors(systemLang()).map((d) => ({
    id: `setting:${d.key}`,
    title: t('설정: {label}', 'Settings: {label}', { label: tp(d.label) }),
    hint: `settings ${d.hint}`,
    shortcut: '',
    run: () => open({ focus: d.key }),
  }));
  return [...pages, ...settings];
}
