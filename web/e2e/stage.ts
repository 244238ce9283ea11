// A stage for the main window's browser tests: the real back end started on a
// generated left and right folder, and the window opened on them.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterEach, beforeAll } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';

export type Tree = Record<string, string | null>; // relative path → content, null for a folder

export function makeTree(root: string, tree: Tree) {
  for (const [rel, content] of Object.entries(tree)) {
    const path = join(root, rel);
    if (content === null) mkdirSync(path, { recursive: true });
    else {
      mkdirSync(join(path, '..'), { recursive: true });
      writeFileSync(path, content);
    }
  }
}

export async function invoke(b: Backend, command: string, args: unknown = {}): Promise<{ ok?: unknown; err?: string }> {
  const res = await fetch(`${b.baseUrl}/__bm/invoke/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: { 'X-BM-Token': b.token, 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  return res.json() as Promise<{ ok?: unknown; err?: string }>;
}

/** Commands the back end does not know yet. */
async function missing(b: Backend, commands: string[]): Promise<string[]> {
  const out: string[] = [];
  for (const c of commands) {
    const r = await invoke(b, c, {});
    if (typeof r.err === 'string' && /^Command \S+ not found/.test(r.err)) out.push(c);
  }
  return out;
}

export interface Stage {
  backend: Backend;
  page: Page;
  left: string;
  right: string;
  close(): Promise<void>;
}

let absent = new Set<string>();
let open: Stage | null = null;

/** Finds which of `commands` the back end lacks (once per file) and closes each test's stage. */
export function useStages(commands: string[]): void {
  beforeAll(async () => {
    const probe = await startBackend();
    try {
      absent = new Set(await missing(probe, commands));
    } finally {
      await probe.stop();
    }
  });
  afterEach(async () => {
    await open?.close();
    open = null;
  });
}

/**
 * Starts the back end on a left and a right tree and opens the window, or
 * answers null (the test then skips) while a needed command is missing.
 */
export async function stage(
  skip: () => void, needs: string[], left: Tree, right: Tree,
  opts: {
    env?: Record<string, string>; storage?: Record<string, string>; args?: string[];
    before?: (left: string, right: string) => void;
    /** What shows the left panel is ready (by default its second row). */
    ready?: string;
  } = {},
): Promise<Stage> {
  if (['list_dir', ...needs].some((c) => absent.has(c))) skip();
  const root = mkdtempSync(join(tmpdir(), 'bm-ops-'));
  const l = join(root, 'l');
  const r = join(root, 'r');
  mkdirSync(l);
  mkdirSync(r);
  makeTree(l, left);
  makeTree(r, right);
  opts.before?.(l, r);
  const backend = await startBackend({ args: [`/l=${l}`, `/r=${r}`, '/p=L', ...(opts.args ?? [])], env: opts.env });
  const cleanup = async () => {
    await backend.stop();
    rmSync(root, { recursive: true, force: true });
  };
  const { page, close } = await openPage(backend, { locale: 'ko-KR' });
  if (opts.storage) {
    await page.evaluate((items) => {
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, opts.storage);
    await page.reload();
  }
  await page.locator('.app[data-started="1"]').waitFor();
  await page.locator(opts.ready ?? '.panel[data-panel="0"] .row[data-index="1"]').waitFor();
  open = { backend, page, left: l, right: r, close: async () => (await close(), await cleanup()) };
  return open;
}

/**
 * The English window of a back end started with `args` and `env`, once it has
 * started; `close` ends both and removes `root`, also when start-up failed.
 */
export async function windowOn(root: string, args: string[], env?: Record<string, string>): Promise<{ page: Page; close(): Promise<void> }> {
  let backend: Backend | null = null;
  let opened: OpenedPage | null = null;
  const close = async () => {
    await opened?.close();
    await backend?.stop();
    rmSync(root, { recursive: true, force: true });
  };
  try {
    backend = await startBackend({ args, env });
    opened = await openPage(backend, { locale: 'en-US' });
    await opened.page.locator('.app[data-started="1"]').waitFor();
  } catch (e) {
    await close();
    throw e;
  }
  return { page: opened.page, close };
}

export const panel = (page: Page, side: 0 | 1) => page.locator(`.panel[data-panel="${side}"]`);
/** A row of the details view by its shown name ("[folder]" for folders, files without their extension). */
export const row = (page: Page, side: 0 | 1, shown: string): Locator =>
  panel(page, side).locator('.row').filter({ has: page.locator('.nm', { hasText: new RegExp(`^${shown.replace(/[[\]().]/g, '\\$&')}$`) }) });
export const toast = (page: Page, text: string) => page.locator('.toast', { hasText: text });

