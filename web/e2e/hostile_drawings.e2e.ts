// Files made to attack the drawing views, opened as a user opens them (the
// viewer window on the real back end, the thumbnail view of the main window):
// PowerPoint, PureRef, Excalidraw, glTF, COLLADA, OBJ with its material
// library, and the canvas board. Each names a listener on loopback that
// stands for a web server; viewing the file must send it nothing, ask no
// other host either, run none of the file's script and leave the page's own
// styles as they were.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  type Listener, hostileCanvas, hostileCollada, hostileExcalidraw, hostileGltf, hostileObj, hostilePptx, listen,
} from './hostile_fixtures';
import { windowOn } from './stage';
import { useViewerWindows } from './viewer_fixtures';

const MAKE_BOARDS = resolve(__dirname, '../../tests/board/make_boards.py');

/** The page's own custom property, the first style sheet of the page; a file that restyles :root changes it. */
function sentinel() {
  const add = () => {
    const style = document.createElement('style');
    style.textContent = ':root { --bm-sentinel: kept; }';
    document.head.prepend(style);
  };
  if (document.head) add();
  else document.addEventListener('DOMContentLoaded', add);
}

interface Case {
  name: string;
  /** Writes the file into `dir` and answers the path the view opens. */
  write(dir: string, address: string): Promise<string>;
  /** What shows the view has drawn the file. */
  ready: string;
}

const file = (name: string, make: (address: string) => string | Buffer | Promise<Buffer>) =>
  async (dir: string, address: string) => {
    writeFileSync(join(dir, name), await make(address));
    return join(dir, name);
  };

const CASES: Case[] = [
  { name: 'PowerPoint', write: file('hostile.pptx', hostilePptx), ready: '[data-testid="pptx-slide"] [data-testid="pptx-item"]' },
  {
    name: 'PureRef',
    write: async (dir, address) => {
      execFileSync('python3', [MAKE_BOARDS, dir, 'hostile', address]);
      return join(dir, 'hostile_styles.pur');
    },
    ready: '[data-testid="viewer-pur"] .pur-note',
  },
  { name: 'Excalidraw', write: file('hostile.excalidraw', hostileExcalidraw), ready: '[data-testid="drawing-view"] canvas' },
  { name: 'glTF', write: file('hostile.gltf', hostileGltf), ready: '[data-testid="viewer-model"][data-mode="solid"]' },
  { name: 'COLLADA', write: file('hostile.dae', hostileCollada), ready: '[data-testid="viewer-model"][data-mode="solid"]' },
  { name: 'OBJ with a material library', write: file('hostile.obj', hostileObj), ready: '[data-testid="viewer-model"][data-mode="solid"]' },
  {
    name: 'canvas board',
    write: async (dir, address) => {
      mkdirSync(join(dir, 'board'), { recursive: true });
      writeFileSync(join(dir, 'board', '.brindlemoss.vcanvas'), hostileCanvas(address));
      return join(dir, 'board', '.brindlemoss.vcanvas');
    },
    ready: '[data-testid="canvas-board"][data-ready="1"] .cv-note',
  },
];

describe('hostile drawing files', () => {
  const windows = useViewerWindows('bm-hostile-');
  let web: Listener;
  /** Every address the pages asked for that is not the back end's own. */
  const outside: string[] = [];
  /** Every font the pages asked for. */
  const fonts: string[] = [];

  beforeAll(async () => {
    web = await listen();
    const local = (url: string) => url.startsWith(windows.backend.baseUrl) || /^(data|blob|about):/.test(url);
    windows.context.on('request', (r) => {
      if (!local(r.url())) outside.push(r.url());
      if (r.resourceType() === 'font' || /\.woff2?(\?|$)/.test(r.url())) fonts.push(r.url());
    });
  });
  afterAll(async () => {
    await web?.close();
  });

  /** Opens the file in a viewer window as the user does, once the view has drawn it and the network is quiet. */
  async function view(c: Case): Promise<Page> {
    web.asked.length = 0;
    outside.length = 0;
    fonts.length = 0;
    const path = await c.write(windows.dir, web.base);
    const page = await windows.context.newPage();
    await page.addInitScript(sentinel);
    const url = new URL(`/viewerwin.html?token=${windows.backend.token}`, windows.backend.baseUrl);
    url.searchParams.set('path', path);
    url.searchParams.set('name', path.slice(path.lastIndexOf('/') + 1));
    await page.goto(url.toString());
    await page.locator(c.ready).first().waitFor({ timeout: 30_000 });
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await page.waitForLoadState('networkidle');
    return page;
  }

  it.each(CASES)('$name: nothing is fetched from outside, no script of the file runs, the page keeps its styles', async (c) => {
    const before = readdirSync(windows.dir).sort();
    const page = await view(c);
    try {
      expect(web.asked).toEqual([]);
      expect(outside).toEqual([]);
      expect(await page.evaluate(() => (window as unknown as { __bmPwned?: unknown }).__bmPwned)).toBeUndefined();
      expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--bm-sentinel').trim())).toBe('kept');
      // The file's own markup created nothing beside it.
      expect(readdirSync(windows.dir).sort().filter((n) => !before.includes(n))).toEqual(
        c.name === 'canvas board' ? ['board'] : [expect.stringMatching(/^hostile/)],
      );
    } finally {
      await page.close();
    }
  });

  it('every face of the drawing component, the Chinese one too, comes from the page\'s own assets', async () => {
    const page = await view(CASES.find((c) => c.name === 'Excalidraw')!);
    try {
      await expect.poll(() => fonts.length, { timeout: 20_000 }).toBeGreaterThan(1);
      await page.waitForLoadState('networkidle');
      // The page's own faces (its bundle) and the drawing faces (their asset folder), nothing else.
      const own = [`${windows.backend.baseUrl}/assets/`, `${windows.backend.baseUrl}/excalidraw-assets/fonts/`];
      expect(fonts.filter((f) => !own.some((prefix) => f.startsWith(prefix)))).toEqual([]);
      expect(fonts.some((f) => f.startsWith(`${own[1]}Xiaolai/`))).toBe(true);
    } finally {
      await page.close();
    }
  });
});

describe('hostile models in tiles', () => {
  it('the thumbnail maker fetches nothing a glTF or COLLADA file names', async () => {
    const web = await listen();
    const root = mkdtempSync(join(tmpdir(), 'bm-hostile-tiles-'));
    const dir = join(root, 'models');
    mkdirSync(dir);
    writeFileSync(join(dir, 'hostile.gltf'), hostileGltf(web.base));
    writeFileSync(join(dir, 'hostile.dae'), hostileCollada(web.base));
    const win = await windowOn(root, [`/l=${dir}`, `/r=${dir}`, '/p=L']);
    try {
      const { page } = win;
      await page.keyboard.press('Control+3');
      const tile = (name: string) => page.locator('.panel[data-panel="0"] .tile', { hasText: name }).locator('[data-testid="tile-model"]');
      for (const name of ['hostile.gltf', 'hostile.dae']) {
        await expect.poll(() => tile(name).evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth), { timeout: 30_000 }).toBe(256);
      }
      await page.waitForLoadState('networkidle');
      expect(web.asked).toEqual([]);
    } finally {
      await win.close();
      await web.close();
    }
  }, 120_000);
});
