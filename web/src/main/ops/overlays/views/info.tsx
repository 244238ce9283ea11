// The info sheet over the window; attribute changes refresh the active panel.
import { InfoSheet } from '../../../info/InfoSheet';
import { useWindow } from '../../../services/context';
import type { OverlayProps } from '../registry';

export default function InfoOverlay({ overlay, close }: OverlayProps<'info'>) {
  const { ops, win } = useWindow();
  return (
    <InfoSheet key={overlay.path} path={overlay.path} toast={ops.showToast} close={close}
      changed={() => win.ctl.refreshPanel(win.active.get())} />
  );
}
