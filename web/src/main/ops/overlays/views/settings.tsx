import { settingsStore, useSettings } from '../../../../settings/store';
import { useWindow } from '../../../services/context';
import { SettingsDialog } from '../../../settingsDialog/SettingsDialog';
import type { Tool } from '../../../settingsDialog/SpecialPages';
import type { ActionId } from '../../actions/table';
import type { OverlayProps } from '../registry';

const TOOL_ACTIONS: Record<Tool, ActionId> = {
  plugins: 'plugins', plugindir: 'plugin-directory', columns: 'columns', wfx: 'wfx-manager', net: 'net-manager',
};

export default function SettingsOverlay({ overlay, close }: OverlayProps<'settings'>) {
  const { ops, keymap } = useWindow();
  const settings = useSettings();
  return (
    <SettingsDialog
      key={`${overlay.tab ?? ''}|${overlay.focus ?? ''}`}
      request={{ focus: overlay.focus, tab: overlay.tab }}
      settings={settings}
      update={(patch) => settingsStore.update(patch)}
      keymap={keymap}
      setKeymap={ops.setKeymap}
      toast={ops.showToast}
      checkUpdates={() => ops.runAction('check-update')}
      openTool={(tool) => {
        close();
        ops.runAction(TOOL_ACTIONS[tool]);
      }}
      close={close}
    />
  );
}
