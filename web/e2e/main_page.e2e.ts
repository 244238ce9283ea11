import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startBackend, type Backend } from './harness';

describe('main page through the loopback host', () => {
  let backend: Backend;
  beforeAll(async () => {
    backend = await startBackend();
  });
  afterAll(async () => {
    await backend?.stop();
  });

  it('shows the main window, and the shell answers its version', async () => {
    const { page, close } = await openPage(backend);
    try {
      expect(await page.title()).toBe('brindlemoss');
      await page.locator('.app[data-started="1"]').waitFor();
      expect(await page.locator('.titlebar .logo-name').textContent()).toBe('brindlemoss');
      const res = await fetch(`${backend.baseUrl}/__bm/invoke/${encodeURIComponent('plugin:app|version')}`, {
        method: 'POST',
        headers: { 'X-BM-Token': backend.token, 'Content-Type': 'application/json' },
        body: '{}',
      });
      expect(await res.json()).toEqual({ ok: '0.186.0' });
    } finally {
      await close();
    }
  });

  it('refuses a request without the token', async () => {
    const res = await fetch(`${backend.baseUrl}/`);
    expect(res.status).toBe(403);
  });
});
