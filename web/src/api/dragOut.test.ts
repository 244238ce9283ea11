import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetPageLang } from '../i18n/lang';
import { startDragOut } from './dragOut';

afterEach(() => vi.unstubAllGlobals());

describe('drag-out', () => {
  it('fetches the drag icon once and reports a drag that cannot start', async () => {
    localStorage.setItem('vq-settings', '{"lang":"en"}');
    resetPageLang();
    const cmds: string[] = [];
    vi.stubGlobal('fetch', async (url: string) => {
      const cmd = decodeURIComponent(url.split('/').pop()!);
      cmds.push(cmd);
      const body = cmd === 'drag_icon' ? { ok: '/tmp/drag-icon.png' } : cmds.length > 2 ? { err: 'no display' } : { ok: null };
      return new Response(JSON.stringify(body), { headers: { 'Content-Type': 'application/json' } });
    });
    await expect(startDragOut(['/a'])).resolves.toBeNull();
    await expect(startDragOut(['/b'])).resolves.toBe('Could not start drag-out: no display');
    expect(cmds).toEqual(['drag_icon', 'plugin:drag|start_drag', 'plugin:drag|start_drag']);
  });
});
