// The palette over the window: its actions under the window's states, the
// visited folders, and folder hits of the whole-disk index.
import { useCallback, useMemo } from 'react';
import { api } from '../../../../api/api';
import { useWindow } from '../../../services/context';
import { errorText } from '../../../services/toasts';
import type { ActionId } from '../../actions/table';
import { folderCommands, folderSearchResults, staticCommands } from '../../menus/palette';
import { frecencyPaths } from '../../menus/recentFolders';
import { Palette } from '../../ui/Palette';
import { settingsCommands } from '../../../settingsDialog/paletteEntries';
import type { OverlayProps } from '../registry';

export default function PaletteOverlay({ close }: OverlayProps<'palette'>) {
  const { ops, keymap, win } = useWindow();
  const commands = useMemo(() => {
    const st = win.settings();
    // The palette's "terminal" opens a terminal window outside; its key toggles the pane.
    const run = (id: ActionId) => {
      if (id !== 'terminal') return ops.runAction(id);
      const cwd = win.panels.get()[win.active.get()].cwd;
      api.openTerminal(cwd, st.terminal, st.wtProfile).catch((e) => ops.showToast(errorText(e), 'error'));
    };
    const p = win.panels.get()[win.active.get()];
    return [
      ...staticCommands({ hidden: st.showHidden, dual: win.dual(), branch: p.branch, tree: false, terminalShown: win.terminalShown?.() ?? false, favorite: false }, keymap, run),
      ...folderCommands(frecencyPaths(win.ctl.frecency()), (path) => win.ctl.navigate(win.active.get(), path)),
      ...settingsCommands((req) => ops.openOverlay({ kind: 'settings', ...req })),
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
