// How rows and the window look, read as computed styles in Chromium against
// the real back end: file colours, selection and cursor styles, the window
// backdrop under the background picture and the user's snippet, and the
// path tooltips of listings across folders.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { panel, row, stage, useStages } from './stage';

useStages(['list_dir']);

const theme = (patch: object) => ({ 'vq-theme': JSON.stringify(patch) });
const computed = (page: Page, selector: string, props: string[]) =>
  page.locator(selector).first().evaluate((el, names) => {
    const cs = getComputedStyle(el);
    return names.map((n) => cs.getPropertyValue(n));
  }, props);

describe('file colours', () => {
  it('colour the names and extensions of matching rows and folders', async ({ skip }) => {
    const rules = [{ color: 'rgb(10, 200, 30)', exts: '*.TS' }, { color: 'rgb(200, 10, 30)', exts: '폴더' }];
    const s = await stage(skip, [], { 'a.ts': '', 'b.md': '', 'dir': null }, {}, { storage: theme({ fileColors: rules }) });
    const color = (shown: string, cell: string) => row(s.page, 0, shown).locator(cell).evaluate((el) => getComputedStyle(el).color);
    expect(await color('a', '.nm')).toBe('rgb(10, 200, 30)');
    expect(await color('a', '.c-ext')).toBe('rgb(10, 200, 30)');
    expect(await color('[dir]', '.nm')).toBe('rgb(200, 10, 30)');
    expect(await color('b', '.nm')).not.toBe('rgb(10, 200, 30)');
  });
});

describe('selection and cursor styles', () => {
  it('each selStyle and each cursorStyle looks different', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '', 'b.txt': '' }, {});
    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('Insert');
    await expect.poll(() => panel(s.page, 0).locator('.row.sel').count()).toBe(1);
    const looks = async (attr: string, values: string[], selector: string) => {
      const out = new Set<string>();
      for (const v of values) {
        await s.page.evaluate(([a, x]) => document.documentElement.setAttribute(a, x), [attr, v]);
        out.add(JSON.stringify(await computed(s.page, selector, ['background-color', 'color', 'box-shadow', 'font-weight'])));
      }
      return out.size;
    };
    expect(await looks('data-sel-style', ['invert', 'bold', 'outline', 'outline-glow'], '.panel[data-panel="0"] .row.sel:not(.cursor)')).toBe(4);
    expect(await looks('data-cursor-style', ['outline', 'fill', 'outline-glow'], '.panel[data-panel="0"] .row.cursor:not(.sel)')).toBe(3);
  });
});

describe('window backdrop', () => {
  it('keeps the background picture, and the snippet wins over it', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, {}, {
      storage: theme({ winEffect: 'blur', bgImage: '/nowhere/picture.png', snippet: '.app { background-color: rgb(1, 2, 3); }' }),
    });
    const [image, color] = await computed(s.page, '.app', ['background-image', 'background-color']);
    expect(image).toContain('picture.png');
    expect(color).toBe('rgb(1, 2, 3)');
  });
});

describe('path tooltips', () => {
  it('rows of a listing across folders (branch view, search results) carry their full path', async ({ skip }) => {
    const s = await stage(skip, [], { 'sub/deep.txt': '', 'top.txt': '' }, {});
    expect(await row(s.page, 0, 'top').getAttribute('title')).toBeNull();
    await s.page.keyboard.press('Control+b');
    await panel(s.page, 0).locator('.branch-bar').waitFor();
    expect(await row(s.page, 0, 'sub/deep').getAttribute('title')).toBe(join(s.left, 'sub', 'deep.txt'));
  });
});

describe('palette commands that change the look', () => {
  const runFromPalette = async (page: Page, query: string, title: string) => {
    await page.keyboard.press('Control+p');
    await page.locator('.palette-input').fill(query);
    await expect.poll(() => page.locator('.pal-item .pal-title').first().textContent()).toBe(title);
    await page.keyboard.press('Enter');
  };

  it('the theme modes switch the page and are stored', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, {}, { storage: theme({ mode: 'dark' }) });
    await runFromPalette(s.page, 'theme light', '테마: 라이트');
    await expect.poll(() => s.page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
    expect(await s.page.evaluate(() => JSON.parse(localStorage.getItem('vq-theme') ?? '{}').mode)).toBe('light');
    await runFromPalette(s.page, '다크', '테마: 다크');
    await expect.poll(() => s.page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('dark');
  });

  it('cycling the column preset moves the active panel to the next preset', async ({ skip }) => {
    const col = (builtin: string, label: string, width: number) => ({ kind: 'builtin', builtin, label, width });
    const presets = [
      { id: 'default', name: '기본', locked: true, columns: [col('name', '이름', 0), col('ext', '확장자', 60), col('size', '크기', 80), col('date', '수정일', 130)] },
      { id: 'narrow', name: '좁게', columns: [col('name', '이름', 0), col('size', '크기', 80)] },
    ];
    const s = await stage(skip, [], { 'a.txt': '' }, {}, { storage: { 'vq-settings': JSON.stringify({ columnPresets: presets }) } });
    const headers = () => panel(s.page, 0).locator('.hcell').count();
    await expect.poll(headers).toBe(4);
    await runFromPalette(s.page, 'preset cycle', '컬럼 프리셋 순환');
    await expect.poll(headers).toBe(2);
    expect(await s.page.evaluate(() => localStorage.getItem('vq-colpreset-panels'))).toBe('["narrow","default"]');
  });
});
