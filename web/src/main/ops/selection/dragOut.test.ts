import { describe, expect, it, vi } from 'vitest';
import { dragOutFiles } from './dragOut';

describe('dragging rows out to the desktop', () => {
  it('hands over the local paths only and shows a failure', async () => {
    const start = vi.fn(async () => 'Could not start drag-out: no pointer');
    const toasts: string[] = [];
    dragOutFiles([{ path: '/a/x.txt' }, { path: 'rclone://gdrive/y' }, { path: '/a/z.txt' }], (m) => void toasts.push(m), start);
    await vi.waitFor(() => expect(toasts).toEqual(['Could not start drag-out: no pointer']));
    expect(start).toHaveBeenCalledWith(['/a/x.txt', '/a/z.txt']);
  });

  it('starts nothing without a local file', () => {
    const start = vi.fn(async () => null);
    dragOutFiles([{ path: 'net://c1/a' }], () => undefined, start);
    expect(start).not.toHaveBeenCalled();
  });
});
