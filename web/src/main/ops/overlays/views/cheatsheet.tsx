import { useWindow } from '../../../services/context';
import { CheatSheet } from '../../ui/CheatSheet';
import type { OverlayProps } from '../registry';

export default function CheatSheetOverlay({ close }: OverlayProps<'cheatsheet'>) {
  const { ops, keymap } = useWindow();
  return <CheatSheet map={keymap} close={close} editKeys={() => ops.runAction('keymap')} />;
}
