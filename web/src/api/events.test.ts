import { afterEach, describe, expect, it, vi } from 'vitest';
import { FS_CHANGED_DELAY_MS, perPanelDebounce, wfxLogToast } from './events';

afterEach(() => vi.useRealTimers());

describe('panel refresh on folder changes', () => {
  it('a burst of five changes re-lists the panel once, after the last; panels are separate', () => {
    vi.useFakeTimers();
    const relist = vi.fn();
    const changed = perPanelDebounce(FS_CHANGED_DELAY_MS, relist);
    for (let i = 0; i < 5; i++) {
      changed(1);
      vi.advanceTimersByTime(100);
    }
    changed(0);
    expect(relist).not.toHaveBeenCalled();
    vi.advanceTimersByTime(300);
    expect(relist.mock.calls).toEqual([[1]]);
    vi.advanceTimersByTime(100);
    expect(relist.mock.calls).toEqual([[1], [0]]);
  });
});

describe('plug-in log lines', () => {
  it.each<[number, ReturnType<typeof wfxLogToast>]>([
    [6, { kind: 'error', text: '🌐 sftp: lost' }],
    [1, { kind: 'info', text: '🌐 sftp: lost' }],
    [2, { kind: 'info', text: '🌐 sftp: lost' }],
    [3, null],
  ])('type %d', (msgType, toast) => expect(wfxLogToast({ plugin: 'sftp', msgType, text: 'lost' })).toEqual(toast));
});
