// Browser tests drive the real back end: the executable started with
// --loopback-host in a fresh home, and the pages opened in Debian's Chromium.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export interface Backend {
  /** "http://127.0.0.1:<port>" */
  baseUrl: string;
  token: string;
  /** The fresh HOME of the back end (XDG folders below it). */
  home: string;
  stop(): Promise<void>;
}

export interface OpenedPage {
  browser: Browser;
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
const executable = join(buildDir, 'src', 'brindlemoss');
/** The page's silent update check (30 s after start) asks a closed port on loopback, never the real server. */
const NO_UPDATES = 'http://127.0.0.1:9/latest.json';
/** The executable the back ends start unless told otherwise. */
export const builtExecutable = executable;

function freshHome(): { home: string; env: Record<string, string> } {
  const home = mkdtempSync(join(tmpdir(), 'bm-e2e-'));
  const dirs = { XDG_DATA_HOME: 'data', XDG_CACHE_HOME: 'cache', XDG_CONFIG_HOME: 'config', XDG_RUNTIME_DIR: 'run' };
  const env: Record<string, string> = { HOME: home };
  for (const [key, name] of Object.entries(dirs)) {
    const dir = join(home, name);
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    env[key] = dir;
  }
  return { home, env };
}

function exited(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once('exit', () => done());
  });
}

/** Starts the back end with its loopback host and waits for its address. */
export async function startBackend(
  opts: { env?: Record<string, string>; args?: string[]; executable?: string } = {},
): Promise<Backend> {
  const { home, env } = freshHome();
  const child = spawn(opts.executable ?? executable, ['--loopback-host', ...(opts.args ?? [])], {
    env: { ...process.env, BM_UPDATE_ENDPOINT: NO_UPDATES, ...env, ...opts.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr!.on('data', (d: Buffer) => {
    stderr += d.toString();
  });
  const url = await new Promise<URL>((done, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`back end did not start in time\n${stderr}`)), 30_000);
    child.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const m = /^BM_LOOPBACK_URL (\S+)$/m.exec(out);
      if (m) {
        clearTimeout(timer);
        done(new URL(m[1]));
      }
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      fail(new Error(`back end ended (${code ?? signal}) before it listened\n${stderr}`));
    });
  });
  child.stdout!.resume();
  return {
    baseUrl: url.origin,
    token: url.searchParams.get('token') ?? '',
    home,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        const killer = setTimeout(() => child.kill('SIGKILL'), 5_000);
        await exited(child);
        clearTimeout(killer);
      }
      rmSync(home, { recursive: true, force: true });
    },
  };
}

/**
 * Marks the welcome tour as seen before the page's scripts run, unless a test
 * stored its own answer; frames whose storage is refused are left alone.
 */
function tourSeen() {
  try {
    if (localStorage.getItem('vq-onboarded') === null) localStorage.setItem('vq-onboarded', '1');
  } catch {
    /* a sandboxed frame */
  }
}

/**
 * Opens `path` (default "/") of the back end in a fresh headless Chromium.
 * The welcome tour stays away unless `tour` is set; `storage` is the page's
 * local storage at start (as the window's web view keeps it across runs).
 */
export async function openPage(
  backend: Backend,
  opts: { locale?: string; path?: string; tour?: boolean; storage?: Record<string, string> } = {},
): Promise<OpenedPage> {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const localStorage = Object.entries(opts.storage ?? {}).map(([name, value]) => ({ name, value }));
  const context = await browser.newContext({
    locale: opts.locale ?? 'ko-KR',
    storageState: { cookies: [], origins: [{ origin: backend.baseUrl, localStorage }] },
  });
  if (!opts.tour) await context.addInitScript(tourSeen);
  const page = await context.newPage();
  const target = new URL(opts.path ?? '/', backend.baseUrl);
  target.searchParams.set('token', backend.token);
  await page.goto(target.toString());
  return {
    browser,
    context,
    page,
    async close() {
      await context.close().catch(() => {});
      await browser.close().catch(() => {});
    },
  };
}
