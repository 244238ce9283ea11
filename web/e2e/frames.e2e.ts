// What may invoke commands through the loopback host: the application's page
// itself, never a document shown inside it. A local HTML file served through
// the file route opens sandboxed (an opaque origin), so whatever it sends
// carries `Origin: null` and is refused, with or without the cookie.
import { existsSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import type { Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startBackend, type Backend, type OpenedPage } from './harness';

describe('frames inside a page in Chromium', () => {
  let backend: Backend;
  let opened: OpenedPage;
  let page: Page;

  beforeAll(async () => {
    backend = await startBackend();
    opened = await openPage(backend, { locale: 'en-US', path: '/?page=core' });
    page = opened.page;
  });

  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
  });

  /** Creates a file by command from the given frame; answers what the fetch gave. */
  function createFrom(frame: Frame, path: string, credentials: RequestCredentials, mode: RequestMode) {
    const parent = dirname(path);
    const name = basename(path);
    return frame.evaluate(
      async ({ parent, name, credentials, mode }) => {
        try {
          const res = await fetch('/__bm/invoke/create_file', {
            method: 'POST',
            credentials,
            mode,
            headers: mode === 'no-cors' ? {} : { 'Content-Type': 'application/json' },
            body: JSON.stringify({ parent, name }),
          });
          return res.type === 'opaque' ? `status ${res.status}` : `status ${res.status} ${await res.text()}`;
        } catch (e) {
          return `failed ${String(e)}`;
        }
      },
      { parent, name, credentials, mode },
    );
  }

  async function showFile(name: string, html: string): Promise<Frame> {
    const file = join(backend.home, name);
    writeFileSync(file, html);
    const url = `/__bm/file?path=${encodeURIComponent(file)}`;
    await page.evaluate((src) => {
      const f = document.createElement('iframe');
      f.src = src;
      f.name = src;
      document.body.appendChild(f);
      return new Promise((done) => f.addEventListener('load', done, { once: true }));
    }, url);
    const frame = page.frames().find((f) => f.url().endsWith(url));
    if (!frame) throw new Error(`no frame for ${url}`);
    return frame;
  }

  it('the page itself creates a file by command', async () => {
    const path = join(backend.home, 'from-page.txt');
    expect(await createFrom(page.mainFrame(), path, 'same-origin', 'cors')).toBe(`status 200 ${JSON.stringify({ ok: path })}`);
    expect(existsSync(path)).toBe(true);
  });

  it('an HTML file shown through the file route cannot invoke, with or without credentials', async () => {
    const frame = await showFile('shown.html', '<!doctype html><p>a shown file</p>');
    expect(await frame.evaluate(() => self.origin)).toBe('null');
    const cases: [RequestCredentials, RequestMode][] = [
      ['include', 'cors'], ['omit', 'cors'], ['same-origin', 'cors'], ['include', 'no-cors'], ['omit', 'no-cors'],
    ];
    for (const [credentials, mode] of cases) {
      const path = join(backend.home, `leak-${credentials}-${mode}.txt`);
      const answer = await createFrom(frame, path, credentials, mode);
      expect(answer, `${credentials} ${mode}`).not.toMatch(/^status 200/);
      expect(existsSync(path), `${credentials} ${mode}`).toBe(false);
    }
  });

  it('a shown file learns nothing of the token from its referrer', async () => {
    const frame = await showFile('referrer.html', '<!doctype html><p>who sent me</p>');
    expect(await frame.evaluate(() => document.referrer)).not.toContain(backend.token);
  });
});
