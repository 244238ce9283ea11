import { ContextMenu } from '../../ui/ContextMenu';
import type { OverlayProps } from '../registry';

export default function MenuOverlay({ overlay, close }: OverlayProps<'menu'>) {
  return <ContextMenu menu={overlay.menu} close={close} />;
}
