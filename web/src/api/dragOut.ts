// Dragging local files out of a window: the icon is fetched on the first drag
// and reused; a drag that cannot start answers the message to show.

import { shownErrorText } from '../i18n/backendText';
import { t } from '../i18n/lang';
import { api } from './api';
import { dragOut } from './desktop';

let icon: Promise<string> | null = null;

export async function startDragOut(paths: string[]): Promise<string | null> {
  try {
    icon ??= api.dragIcon().catch((e: unknown) => {
      icon = null;
      throw e;
    });
    await dragOut.start({ item: paths, image: await icon, options: { mode: 'copy' } });
    return null;
  } catch (e) {
    return t('외부 드래그를 시작할 수 없습니다: {e}', 'Could not start drag-out: {e}', { e: shownErrorText(e) });
  }
}
