// A small folder tree for the main window's browser tests, made fresh per run.
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';

export interface Tree {
  root: string;
  remove(): void;
}

/** root/{alpha/inner, beta, zeta}, files a9.txt a10.txt b.md of different sizes and times. */
export function makeTree(): Tree {
  const root = mkdtempSync(join(tmpdir(), 'bm-mainwin-'));
  for (const d of ['alpha/inner', 'beta', 'zeta']) mkdirSync(join(root, d), { recursive: true });
  const files: [string, number, number][] = [
    ['a9.txt', 300, 1_600_000_000],
    ['a10.txt', 100, 1_700_000_000],
    ['b.md', 200, 1_650_000_000],
  ];
  for (const [name, size, time] of files) {
    writeFileSync(join(root, name), 'x'.repeat(size));
    utimesSync(join(root, name), time, time);
  }
  return { root, remove: () => rmSync(root, { recursive: true, force: true }) };
}

/** Invokes a command from inside the page, answering the error text instead of throwing. */
export function invokeInPage(page: Page, cmd: string, args: object = {}): Promise<{ ok?: unknown; err?: string }> {
  return page.evaluate(
    async ([c, a]) => {
      const res = await fetch(`/__bm/invoke/${c}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-BM-Window': 'main' },
        body: JSON.stringify(a),
      });
      return (await res.json()) as { ok?: unknown; err?: string };
    },
    [cmd, args] as const,
  );
}

export const missing = (reply: { err?: string }, cmd: string) => reply.err === `Command ${cmd} not found`;

/** Names shown by the active panel's list, in order. */
export function shownNames(page: Page): Promise<string[]> {
  return page.$$eval('.panel.active .row .nm, .panel.active .brow .nm, .panel.active .tile-name', (els) =>
    els.map((e) => e.textContent ?? ''),
  );
}

export async function started(page: Page): Promise<void> {
  await page.waitForSelector('.app[data-started="1"]', { timeout: 20_000 });
}

export async function typePath(page: Page, path: string): Promise<void> {
  await page.keyboard.press('Control+l');
  await page.fill('.panel.active .path-input', path);
  const asked = await page.evaluate(() => performance.now());
  await page.keyboard.press('Enter');
  // The panel may show that folder already (a page restored there): wait for
  // this load's own rows, or keys sent next would act on the rows it replaces.
  await page.waitForFunction(
    ({ p, t0 }) => {
      const drawn = performance.getEntriesByName('bm:rows:drawn').at(-1) as PerformanceMark | undefined;
      return document.querySelector('.panel.active')?.getAttribute('data-cwd') === p && (drawn?.detail ?? 0) > t0;
    },
    { p: path, t0: asked },
  );
  // The editor swallows keys until it is gone; a key sent before would be lost.
  await page.waitForSelector('.panel.active .path-input', { state: 'detached' });
}
