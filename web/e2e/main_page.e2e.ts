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

  it('shows the product, the version the shell answers and an event heard back', async () => {
    const { page, close } = await openPage(backend, { path: '/?page=core' });
    try {
      expect(await page.title()).toBe('brindlemoss');
      await expect.poll(() => page.getByTestId('version').textContent()).toBe('0.186.0');
      await expect.poll(() => page.getByTestId('event').textContent()).toBe('pong');
      expect(await page.locator('h1').textContent()).toBe('brindlemoss');
    } finally {
      await close();
    }
  });

  it('refuses a request without the token', async () => {
    const res = await fetch(`${backend.baseUrl}/`);
    expect(res.status).toBe(403);
  });
});
