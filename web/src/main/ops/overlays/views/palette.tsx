// The palette over the window: its actions under the window's states, the
// visited folders, and folder hits of the whole-disk index.
import { useCallback, useMemo } from 'react';
import { api } from '../../../../api/api';
import { bookmarkWindow } from '../../../bookmarks/actions';
import { bookmarkCommands, projectCommands } from '../../../bookmarks/palette';
import { isBookmarked, readBookmarks } from '../../../bookmarks/store';
import { windowProjectCommands } from '../../../projects/commands';
import { useWindow } from '../../../services/context';
import { sidebarState } from '../../../sidebar/state';
import { errorText } from '../../../services/toasts';
import type { ActionId } from '../../actions/table';
import { actionCommands, folderCommands, folderSearchResults } from '../../menus/palette';
import { frecencyPaths } from '../../menus/recentFolders';
import { Palette } from '../../ui/Palette';
import { settingsCommands } from '../../../settingsDialog/paletteEntries';
import type { OverlayProps } from '../registry';

export default function PaletteOverlay({ close }: OverlayProps<'palette'>) {
  const { ops, keymap, win, services } = useWindow();
  const commands = useMemo(() => {
    const st = win.settings();
    // The palette's "terminal" opens a terminal window outside; its key toggles the pane.
    const run = (id: ActionId) => {
      if (id !== 'terminal') return ops.runAction(id);
      const cwd = win.panels.get()[win.active.get()].cwd;
      api.openTerminal(cwd, st.terminal, st.wtProfile).catch((e) => ops.showToast(errorText(e), 'error'));
    };
    const p = win.panels.get()[win.active.get()];
    const marks = readBookmarks();
    const projects = windowProjectCommands();
    const state = { hidden: st.showHidden, dual: win.dual(), branch: p.branch, tree: sidebarState().collapsed, terminalShown: win.terminalShown?.() ?? false, favorite: isBookmarked(marks, p.cwd) };
    return [
      ...actionCommands(ops.registry, state, keymap, run),
      ...(st.projectBar && projects ? projectCommands(projects) : []),
      ...settingsCommands((req) => ops.openOverlay({ kind: 'settings', ...req })),
      ...bookmarkCommands(bookmarkWindow(ops.runBookmarkItem, services)),
      ...folderCommands(frecencyPaths(win.ctl.frecency()).filter((f) => !isBookmarked(marks, f)), (path) => win.ctl.navigate(win.active.get(), path)),
    ];
  }, [keymap]);
  const dynamic = useCallback((query: string) => folderSearchResults({
    folderSearch: () => win.settings().folderSearch,
    everythingSearch: (q, max) => api.everythingSearch(q, max),
    navigate: (path) => win.ctl.navigate(win.active.get(), path),
    openSearchSettings: () => ops.openOverlay({ kind: 'settings', focus: 'folderSearch' }),
  }, query), [ops]);
  return <Palette commands={commands} dynamic={dynamic} close={close} />;
}
