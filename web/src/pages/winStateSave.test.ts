import { afterEach, describe, expect, it, vi } from 'vitest';
import { installWindowStateListeners, onRememberWindowStateChanged } from './winState';

const ANSWERS: Record<string, unknown> = {
  'plugin:window|is_maximized': false,
  'plugin:window|outer_position': { x: 10, y: 20 },
  'plugin:window|inner_size': { width: 800, height: 600 },
};

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  localStorage.clear();
});

describe('saving the window state', () => {
  it('stores place and size 400 ms after the last move of this window', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('EventSource', class { readyState = 1; addEventListener() {} });
    const asked: string[] = [];
    vi.stubGlobal('fetch', async (url: string) => {
      const cmd = decodeURIComponent(url.split('/').pop()!);
      if (cmd.startsWith('plugin:window')) asked.push(cmd);
      return new Response(JSON.stringify({ ok: ANSWERS[cmd] ?? null }), { headers: { 'Content-Type': 'application/json' } });
    });
    localStorage.setItem('vq-settings', '{"rememberWindowState":true}');
    await installWindowStateListeners();
    window.__bmEvent!('window-moved', { label: 'viewerwin-1-1' });
    await vi.advanceTimersByTimeAsync(500);
    expect(asked).toEqual([]);
    for (let i = 0; i < 3; i++) {
      window.__bmEvent!(i % 2 ? 'window-resized' : 'window-moved', { label: 'main' });
      await vi.advanceTimersByTimeAsync(300);
    }
    await vi.advanceTimersByTimeAsync(100);
    expect(JSON.parse(localStorage.getItem('vq-win-state')!)).toEqual({ x: 10, y: 20, w: 800, h: 600, max: false });
    expect(asked.filter((c) => c === 'plugin:window|is_maximized')).toHaveLength(1);
    await onRememberWindowStateChanged(false);
    expect(localStorage.getItem('vq-win-state')).toBeNull();
  });
});
