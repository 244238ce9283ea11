// The F3 viewer over the panels, with navigation over the panel's files.
import { ViewerShell } from '../../../../viewers/ViewerShell';
import { useWindow } from '../../../services/context';
import type { OverlayProps } from '../registry';

export default function ViewerOverlay({ overlay, close }: OverlayProps<'viewer'>) {
  const { ops, win } = useWindow();
  const settings = win.settings();
  const { descriptor, side } = overlay;
  return (
    <ViewerShell key={descriptor.path} descriptor={descriptor} nav={ops.viewing.nav(side, descriptor.path)}
      autoplay={settings.previewAutoplay} loop={settings.previewLoop} onClose={close} />
  );
}
