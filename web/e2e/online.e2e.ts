// The online services through the real back end, their web services played
// by a stand-in HTTP server on 127.0.0.1: the title bar's weather chip, and
// the gallery and router commands as the page invokes them.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { startKeyring, type Keyring } from './keyring';
import { invokeInPage, started } from './mainwin_tree';
import { openSettings, showPage } from './settings_page';

interface Seen {
  path: string;
  auth?: string;
}

const routes: Record<string, { status: number; body: string; type?: string }> = {
  '/json/': { status: 200, body: JSON.stringify({ city: 'Teststadt', latitude: 47.5, longitude: 8.25 }) },
  '/v1/forecast': {
    status: 200,
    body: JSON.stringify({
      current: { temperature_2m: 21.4, apparent_temperature: 20, relative_humidity_2m: 40, wind_speed_10m: 9, weather_code: 0, is_day: 1 },
    }),
  },
  '/themes/brindlemoss/themes.json': { status: 200, body: JSON.stringify({ themes: [{ slug: 'moss', file: 'moss.css' }] }) },
  '/themes/brindlemoss/moss.css': { status: 200, body: ':root { --bg: #102010; }', type: 'text/css' },
  '/themes/brindlemoss/dune.css': { status: 200, body: ':root { --bg: #d8c8a0; }', type: 'text/css' },
  '/api/v1/key': { status: 200, body: JSON.stringify({ data: { label: 'stand-in', usage: 0, limit: null, is_free_tier: true } }) },
};

function standIn(seen: Seen[]): Promise<Server> {
  const server = createServer((req, res) => {
    const path = (req.url ?? '').split('?')[0];
    seen.push({ path, auth: req.headers.authorization });
    if (path === '/api/v1/key' && req.headers.authorization !== 'Bearer sk-good') {
      res.writeHead(401, { 'Content-Type': 'application/json' }).end('{"error":"no"}');
      return;
    }
    const route = routes[path];
    if (!route) {
      res.writeHead(404, { 'Content-Type': 'application/json' }).end('{}');
      return;
    }
    res.writeHead(route.status, { 'Content-Type': route.type ?? 'application/json' }).end(route.body);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

describe('online services', () => {
  const seen: Seen[] = [];
  let server: Server;
  let backend: Backend;
  let opened: OpenedPage | undefined;

  beforeAll(async () => {
    server = await standIn(seen);
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    backend = await startBackend({
      env: {
        BM_IPLOCATION_BASE: base,
        BM_FORECAST_BASE: base,
        BM_GEOCODING_BASE: base,
        BM_LLM_ROUTER_BASE: base,
        BM_THEME_GALLERY_BASE: `${base}/themes/brindlemoss/`,
      },
    });
    opened = await openPage(backend, { locale: 'en-US' });
  });
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    await new Promise((done) => server?.close(done));
  });

  it("the title bar's weather chip shows the stand-in's weather for the machine's place", async () => {
    const { page } = opened!;
    await page.evaluate(() => localStorage.setItem('vq-settings', JSON.stringify({ weatherEnabled: true, weatherCity: '', weatherUnit: 'c' })));
    await page.reload();
    await started(page);
    const chip = page.locator('.titlebar .weather-chip');
    await expect.poll(() => chip.textContent(), { timeout: 15_000 }).toContain('21°C');
    expect(await chip.getAttribute('title')).toContain('Teststadt');
    expect(seen.map((s) => s.path)).toEqual(expect.arrayContaining(['/json/', '/v1/forecast']));
  });

  it("the gallery's index and a style sheet arrive unread", async () => {
    const { page } = opened!;
    expect(await invokeInPage(page, 'theme_gallery_index')).toEqual({ ok: routes['/themes/brindlemoss/themes.json'].body });
    expect(await invokeInPage(page, 'theme_gallery_css', { file: 'moss.css' })).toEqual({ ok: ':root { --bg: #102010; }' });
    expect(await invokeInPage(page, 'theme_gallery_css', { file: '../x.css' })).toEqual({ err: '테마 파일 이름이 올바르지 않습니다' });
  });

  it('a given router key is checked with the stand-in: a good one and a refused one', async () => {
    const { page } = opened!;
    expect(await invokeInPage(page, 'ai_check_key', { provider: 'openrouter', key: ' sk-good ' })).toEqual({
      ok: { label: 'stand-in', usage: 0, limit: null, is_free_tier: true },
    });
    expect(await invokeInPage(page, 'ai_check_key', { provider: 'openrouter', key: 'sk-bad' })).toEqual({
      err: 'API 키가 올바르지 않습니다 (401)',
    });
  });

  it("the settings' theme gallery lists the stand-in's themes and finds a new one once", async () => {
    const { page } = opened!;
    await openSettings(page);
    await showPage(page, 'appearance', 'theme');
    const title = page.locator('.set-gallery h4');
    await expect.poll(() => title.textContent()).toBe('Theme gallery (20)');
    const index = routes['/themes/brindlemoss/themes.json'];
    const before = index.body;
    index.body = JSON.stringify({ themes: [
      { slug: 'moss', file: 'moss.css', swatch: { light: ['#fff'] } },
      { slug: 'dune', file: 'dune.css', name: { ko: '모래언덕', en: 'Dune' }, desc: { ko: '', en: 'Sand' }, axis: { ko: '', en: '' },
        swatch: { light: ['#d8c8a0', '#eee', '#222', '#c60'], dark: ['#222', '#333', '#eee', '#c60'] } },
    ] });
    try {
      const check = page.locator('.set-gallery-check');
      await check.click();
      await page.locator('.toast', { hasText: 'Found 1 new themes' }).waitFor();
      await expect.poll(() => title.textContent()).toBe('Theme gallery (21)');
      await expect.poll(() => check.isEnabled()).toBe(true);
      await check.click();
      await page.locator('.toast', { hasText: 'No new themes' }).waitFor();
      expect(await page.locator('.toast', { hasText: 'Found 1 new themes' }).count()).toBe(1);
      await page.locator('.set-card[data-slug="dune"]').click();
      await page.locator('.toast', { hasText: "Applied theme 'Dune'" }).waitFor();
      const theme = await page.evaluate(() => JSON.parse(localStorage.getItem('vq-theme') ?? '{}'));
      expect(theme.activeTheme).toBe('gal-dune');
      expect(theme.themes).toEqual([{ id: 'gal-dune', name: 'Dune', css: ':root { --bg: #d8c8a0; }' }]);
    } finally {
      index.body = before;
    }
  });
});

describe('the router key in the settings dialog', () => {
  const seen: Seen[] = [];
  let server: Server;
  let keyring: Keyring;
  let base = '';

  beforeAll(async () => {
    server = await standIn(seen);
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    keyring = await startKeyring();
  });
  afterAll(async () => {
    await keyring?.stop();
    await new Promise((done) => server?.close(done));
  });

  /** A back end on the stand-in and the keyring, with the AI page open. */
  async function aiPage(): Promise<{ backend: Backend; opened: OpenedPage }> {
    const backend = await startBackend({ env: { BM_LLM_ROUTER_BASE: base, ...keyring.env } });
    const opened = await openPage(backend, { locale: 'en-US' });
    await openSettings(opened.page);
    await showPage(opened.page, 'integration', 'ai');
    return { backend, opened };
  }

  it('a key saved in the dialog is checked with the stand-in and is still there after a restart', async () => {
    const first = await aiPage();
    try {
      const { page } = first.opened;
      await page.locator('.set-ai-key input').fill('sk-good');
      await page.locator('.set-ai-save').click();
      await page.locator('.toast', { hasText: 'API key saved' }).waitFor();
      await page.locator('.set-ai-saved', { hasText: 'saved' }).waitFor();
      await page.locator('.set-ai-check').click();
      await expect.poll(() => page.locator('.set-ai-status').textContent(), { timeout: 15_000 })
        .toBe('Key valid — stand-in, used $0.00 (unlimited), free tier');
    } finally {
      await first.opened.close();
      await first.backend.stop();
    }
    seen.length = 0;
    const second = await aiPage();
    try {
      const { page } = second.opened;
      await page.locator('.set-ai-saved', { hasText: 'saved' }).waitFor();
      await page.locator('.set-ai-check').click();
      await expect.poll(() => page.locator('.set-ai-status').textContent(), { timeout: 15_000 }).toContain('Key valid');
      expect(seen.filter((s) => s.path === '/api/v1/key').map((s) => s.auth)).toEqual(['Bearer sk-good']);
    } finally {
      await second.opened.close();
      await second.backend.stop();
    }
  });
});
