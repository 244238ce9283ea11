import { Dialog } from '../../ui/Dialogs';
import type { OverlayProps } from '../registry';

export default function DialogOverlay({ overlay, close }: OverlayProps<'dialog'>) {
  return <Dialog req={overlay.req} close={close} />;
}
