import { ConflictSheet } from '../../ui/Dialogs';
import type { OverlayProps } from '../registry';

export default function ConflictOverlay({ overlay }: OverlayProps<'conflict'>) {
  return <ConflictSheet req={overlay.req} />;
}
