// Fixtures the viewer tests make for themselves: tiny PNG pictures and an
// ID3v2.3 tag holding attached pictures; and the viewer window's page, with a
// back end and browser shared by a test file.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf: Buffer): number {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A grey RGB picture of the given size. */
export function png(width: number, height: number): Buffer {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const rows = Buffer.concat(Array.from({ length: height }, () => Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)])));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const syncsafe = (n: number) => Buffer.from([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f]);

/** An ID3v2.3 tag with one APIC frame per picture, in order. */
export function id3Tag(pictures: { type: number; data: Buffer }[]): Buffer {
  const frames = pictures.map(({ type, data }) => {
    const body = Buffer.concat([Buffer.from([0]), Buffer.from('image/png\0', 'latin1'), Buffer.from([type]), Buffer.from('cover\0', 'latin1'), data]);
    const head = Buffer.alloc(10);
    head.write('APIC', 0, 'ascii');
    head.writeUInt32BE(body.length, 4);
    return Buffer.concat([head, body]);
  });
  const body = Buffer.concat(frames);
  return Buffer.concat([Buffer.from('ID3', 'ascii'), Buffer.from([3, 0, 0]), syncsafe(body.length), body]);
}

/** Shows the stand-alone viewer window's page on `path` in `page`, once its frame is drawn. */
export async function gotoViewerWindow(page: Page, backend: Backend, path: string, name: string): Promise<void> {
  const url = new URL(`/viewerwin.html?token=${backend.token}`, backend.baseUrl);
  url.searchParams.set('path', path);
  url.searchParams.set('name', name);
  await page.goto(url.toString());
  await page.waitForSelector('[data-testid="viewer"]');
}

export interface ViewerWindows {
  /** The folder the files are written to. */
  readonly dir: string;
  readonly backend: Backend;
  readonly context: BrowserContext;
  /** A fresh viewer window page on `name`, written with `content` first when given. */
  open(name: string, content?: Buffer | string, init?: () => void): Promise<Page>;
}

/** A back end on a fresh folder and one browser for the viewer windows of a test file. */
export function useViewerWindows(prefix: string): ViewerWindows {
  let dir = '';
  let backend: Backend | null = null;
  let opened: OpenedPage | null = null;
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), prefix));
    backend = await startBackend({ args: [`/l=${dir}`] });
    opened = await openPage(backend, { locale: 'en-US', path: '/viewerwin.html' });
  });
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  return {
    get dir() { return dir; },
    get backend() { return backend!; },
    get context() { return opened!.context; },
    async open(name, content, init) {
      if (content !== undefined) writeFileSync(join(dir, name), content);
      const page = await opened!.context.newPage();
      if (init) await page.addInitScript(init);
      await gotoViewerWindow(page, backend!, join(dir, name), name);
      return page;
    },
  };
}
