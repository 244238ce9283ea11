import { useWindow } from '../../../services/context';
import { KeymapOverlay } from '../../ui/KeymapEditor';
import type { OverlayProps } from '../registry';

export default function KeymapEditorOverlay({ close }: OverlayProps<'keymap'>) {
  const { ops, keymap } = useWindow();
  return <KeymapOverlay map={keymap} setMap={ops.setKeymap} toast={ops.showToast} close={close} />;
}
