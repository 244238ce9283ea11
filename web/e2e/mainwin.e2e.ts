// The main window against the real back end: navigation, sorting, view modes,
// tabs and launches on a generated tree. Until the back end can list folders
// the tests are skipped.
import { spawn } from 'node:child_process';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { type Tree, invokeInPage, makeTree, missing, shownNames, started, typePath } from './mainwin_tree';

const cursorName = (o: OpenedPage) => o.page.textContent('.panel.active .cursor .nm');
const tabCount = (o: OpenedPage) => o.page.locator('.panel.active .tab').count();

describe('main window', () => {
  let tree: Tree;
  let backend: Backend;
  let canList = false;

  beforeAll(async () => {
    tree = makeTree();
    backend = await startBackend({ args: [`/l=${tree.root}`] });
    const probe = await openPage(backend, { locale: 'en-US' });
    try {
      canList = !missing(await invokeInPage(probe.page, 'list_dir', { path: tree.root }), 'list_dir');
    } finally {
      await probe.close();
    }
  });
  afterAll(async () => {
    await backend?.stop();
    tree?.remove();
  });

  async function open(ctx: { skip: () => void }): Promise<OpenedPage> {
    if (!canList) ctx.skip();
    const o = await openPage(backend, { locale: 'en-US' });
    await started(o.page);
    return o;
  }

  it('a typed path navigates; folders come first and a9 sorts before a10 in every order', async (ctx) => {
    const o = await open(ctx);
    try {
      await typePath(o.page, join(tree.root, 'alpha'));
      expect(await shownNames(o.page)).toEqual(['[..]', '[inner]']);
      await typePath(o.page, tree.root);
      expect(await shownNames(o.page)).toEqual(['[..]', '[alpha]', '[beta]', '[zeta]', 'a9', 'a10', 'b']);
      const orders: [string, string[]][] = [
        ['Name', ['[zeta]', '[beta]', '[alpha]', 'b', 'a10', 'a9']],
        ['Ext', ['[alpha]', '[beta]', '[zeta]', 'b', 'a9', 'a10']],
        ['Size', ['[zeta]', '[beta]', '[alpha]', 'a9', 'b', 'a10']],
      ];
      for (const [header, want] of orders) {
        await o.page.click(`.panel.active .hcell:has-text("${header}")`);
        expect((await shownNames(o.page)).slice(1)).toEqual(want);
      }
      // Folders made a moment apart may share a time: only their place is checked.
      await o.page.click('.panel.active .hcell:has-text("Modified")');
      const byDate = (await shownNames(o.page)).slice(1);
      expect(byDate.slice(0, 3).sort()).toEqual(['[alpha]', '[beta]', '[zeta]']);
      expect(byDate.slice(3)).toEqual(['a10', 'b', 'a9']);
    } finally {
      await o.close();
    }
  });

  it('entering a folder and going up puts the cursor on the folder just left', async (ctx) => {
    const o = await open(ctx);
    try {
      await typePath(o.page, tree.root);
      await o.page.keyboard.press('ArrowDown');
      await o.page.keyboard.press('ArrowDown');
      expect(await cursorName(o)).toBe('[beta]');
      await o.page.keyboard.press('Enter');
      await o.page.waitForSelector(`.panel.active[data-cwd="${join(tree.root, 'beta')}"]`);
      await o.page.keyboard.press('Backspace');
      await o.page.waitForSelector(`.panel.active[data-cwd="${tree.root}"]`);
      expect(await cursorName(o)).toBe('[beta]');
    } finally {
      await o.close();
    }
  });

  it('switches to brief and thumbnails and back; Ctrl+3 survives a reload', async (ctx) => {
    const o = await open(ctx);
    try {
      await typePath(o.page, tree.root);
      for (const [key, mode] of [['2', 'brief'], ['3', 'thumbs'], ['1', 'detail'], ['3', 'thumbs']]) {
        await o.page.keyboard.press(`Control+${key}`);
        await o.page.waitForSelector(`.panel.active .rows-scroll.mode-${mode}`);
      }
      // The grid draws its cells once it has measured the viewport.
      await expect.poll(() => shownNames(o.page)).toContain('a10.txt');
      await o.page.reload();
      await started(o.page);
      await o.page.waitForSelector(`.panel[data-cwd="${tree.root}"] .rows-scroll.mode-thumbs`);
    } finally {
      await o.close();
    }
  });

  it('a new tab, a locked tab, and the locked tabs restored after a reload', async (ctx) => {
    const o = await open(ctx);
    try {
      await typePath(o.page, tree.root);
      await o.page.keyboard.press('Control+t');
      expect(await tabCount(o)).toBe(2);
      await o.page.click('.panel.active .tab.cur', { button: 'right' });
      await o.page.click('.ctx-item:has-text("Lock — open new tab on navigate")');
      await o.page.waitForSelector('.panel.active .tab.cur.locked');
      await typePath(o.page, join(tree.root, 'zeta'));
      expect(await tabCount(o)).toBe(3);
      await o.page.reload();
      await started(o.page);
      // Restoring keeps only locked tabs by default; the launch folder then opens
      // beside the locked tab instead of replacing it.
      const left = o.page.locator('.panel[data-panel="0"]');
      expect(await left.locator('.tab.locked').count()).toBe(1);
      expect(await left.locator('.tab').count()).toBe(2);
    } finally {
      await o.close();
    }
  });

  it('starts on the launch folder; a later launch with /t adds a tab', async (ctx) => {
    const o = await open(ctx);
    try {
      if (missing(await invokeInPage(o.page, 'cli_args'), 'cli_args')) ctx.skip();
      await o.page.waitForSelector(`.panel[data-panel="0"][data-cwd="${tree.root}"]`);
      const left = o.page.locator('.panel[data-panel="0"] .tab');
      const before = await left.count();
      await launchAgain(backend, ['/t', `/l=${join(tree.root, 'beta')}`]);
      await o.page.waitForSelector(`.panel[data-panel="0"][data-cwd="${join(tree.root, 'beta')}"]`, { timeout: 10_000 });
      expect(await left.count()).toBe(before + 1);
    } finally {
      await o.close();
    }
  });
});

/** Starts the program a second time in the back end's home; it hands its arguments over and ends. */
function launchAgain(backend: Backend, args: string[]): Promise<void> {
  const exe = join(process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build'), 'src', 'brindlemoss');
  const env = {
    ...process.env,
    HOME: backend.home,
    XDG_DATA_HOME: join(backend.home, 'data'),
    XDG_CACHE_HOME: join(backend.home, 'cache'),
    XDG_CONFIG_HOME: join(backend.home, 'config'),
    XDG_RUNTIME_DIR: join(backend.home, 'run'),
  };
  return new Promise((done, fail) => {
    const child = spawn(exe, args, { env, stdio: 'ignore' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      fail(new Error('the second launch did not end'));
    }, 15_000);
    child.once('error', (e) => {
      clearTimeout(timer);
      fail(e);
    });
    child.once('exit', () => {
      clearTimeout(timer);
      done();
    });
  });
}
