// Handing a row drag to the desktop: the payload's local files dragged to
// other programs; a drag that cannot start is shown as an error toast.
import { startDragOut } from '../../../api/dragOut';

/** The paths that other programs can open: local ones only. */
export function localPaths(items: readonly { path: string }[]): string[] {
  return items.map((i) => i.path).filter((p) => p.startsWith('/'));
}

export function dragOutFiles(
  items: readonly { path: string }[],
  toast: (message: string, type: 'error') => void,
  start: (paths: string[]) => Promise<string | null> = startDragOut,
): void {
  const paths = localPaths(items);
  if (paths.length === 0) return;
  void start(paths).then((error) => {
    if (error) toast(error, 'error');
  });
}
