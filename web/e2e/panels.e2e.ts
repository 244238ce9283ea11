// What a user sees of panels and tabs against the real back end: hidden
// files, where the cursor stays after a delete, Ctrl-clicks into the other
// panel, tab multi-selection, tab dragging through the pointer drag manager,
// the tab menu, and the header's breadcrumb and menus.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { type Tree, invoke, panel, row, stage, toast, useStages } from './stage';

useStages(['list_dir', 'delete_items']);

const names = (page: Page, side: 0 | 1) => panel(page, side).locator('.row .nm').allTextContents();
const tabs = (page: Page, side: 0 | 1) => panel(page, side).locator('.tab');
const tabFolders = async (page: Page, side: 0 | 1) =>
  (await tabs(page, side).evaluateAll((els) => els.map((e) => e.getAttribute('title') ?? ''))).map((t) => t.split('\n')[0]);

describe('hidden files', () => {
  it('dot files are hidden by default and Ctrl+H shows them', async ({ skip }) => {
    const s = await stage(skip, [], { '.profile': '', '.cache': null, 'plain.txt': '' }, {});
    await expect.poll(() => names(s.page, 0)).toEqual(['[..]', 'plain']);
    await s.page.keyboard.press('Control+h');
    await expect.poll(() => names(s.page, 0)).toEqual(['[..]', '[.cache]', '.profile', 'plain']);
    await s.page.keyboard.press('Control+h');
    await expect.poll(() => names(s.page, 0)).toEqual(['[..]', 'plain']);
  });
});

describe('cursor after a delete', () => {
  it('stays at the same position, on the next row', async ({ skip }) => {
    const tree: Tree = {};
    for (let i = 0; i < 40; i++) tree[`f${String(i).padStart(2, '0')}.txt`] = 'x';
    const s = await stage(skip, ['delete_items'], tree, {});
    await row(s.page, 0, 'f20').click();
    await s.page.keyboard.press('Shift+F8');
    await s.page.locator('.dialog-confirm button.danger').click();
    await toast(s.page, '1개 항목 삭제 완료').waitFor();
    await expect.poll(() => panel(s.page, 0).locator('.row.cursor .nm').textContent()).toBe('f21');
  });
});

describe('refresh after an operation', () => {
  it('a cursor move made while the refresh lists a large folder stands', async ({ skip }) => {
    const tree: Tree = { 'a.txt': 'a' };
    for (let i = 0; i < 30000; i++) tree[`f${String(i).padStart(5, '0')}`] = '';
    const s = await stage(skip, ['copy_items'], tree, {});
    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await toast(s.page, '1개 복사 완료').waitFor();
    await s.page.keyboard.press('ArrowDown');
    // By the time the same listing answers here, the page's refresh has answered too.
    await invoke(s.backend, 'list_dir', { path: s.left });
    await s.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    expect(await panel(s.page, 0).locator('.row.cursor .nm').textContent()).toBe('f00000');
  });
});

describe('selection', () => {
  it('a Ctrl-click into the other panel with nothing selected takes its cursor row along', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, { 'x.txt': '', 'y.txt': '' });
    await row(s.page, 1, 'x').click();
    await row(s.page, 0, 'a').click();
    await row(s.page, 1, 'y').click({ modifiers: ['Control'] });
    await expect.poll(() => panel(s.page, 1).locator('.row.sel .nm').allTextContents()).toEqual(['x', 'y']);
  });
});

describe('tabs', () => {
  it('Ctrl+W closes the Ctrl-selected tabs', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, {});
    const add = panel(s.page, 0).locator('.tab-add');
    await add.click();
    await add.click();
    await expect.poll(() => tabs(s.page, 0).count()).toBe(3);
    await tabs(s.page, 0).nth(0).click({ modifiers: ['Control'] });
    await tabs(s.page, 0).nth(1).click({ modifiers: ['Control'] });
    await expect.poll(() => panel(s.page, 0).locator('.tab.sel').count()).toBe(2);
    await s.page.keyboard.press('Control+w');
    await expect.poll(() => tabs(s.page, 0).count()).toBe(1);
    expect(await panel(s.page, 0).locator('.tab.sel').count()).toBe(0);
  });

  it('a tab dragged onto the other panel\'s bar moves there, with its folder name on the ghost', async ({ skip }) => {
    const s = await stage(skip, [], { 'sub/x.txt': '' }, {});
    await panel(s.page, 0).locator('.tab-add').click();
    await row(s.page, 0, '[sub]').dblclick();
    await expect.poll(() => tabFolders(s.page, 0)).toEqual([s.left, join(s.left, 'sub')]);
    const from = (await tabs(s.page, 0).nth(1).boundingBox())!;
    const to = (await panel(s.page, 1).locator('.tab-bar').boundingBox())!;
    await s.page.mouse.move(from.x + 10, from.y + from.height / 2);
    await s.page.mouse.down();
    await s.page.mouse.move(from.x + 13, from.y + from.height / 2);
    expect(await s.page.locator('.drag-ghost').count()).toBe(0);
    await s.page.mouse.move(to.x + to.width - 20, to.y + to.height / 2, { steps: 5 });
    expect(await s.page.locator('.drag-ghost').textContent()).toBe('sub');
    await s.page.mouse.up();
    await expect.poll(() => tabFolders(s.page, 1)).toEqual([s.right, join(s.left, 'sub')]);
    expect(await tabFolders(s.page, 0)).toEqual([s.left]);
    await expect.poll(() => panel(s.page, 1).getAttribute('data-cwd')).toBe(join(s.left, 'sub'));
  });

  it('a double-click closing a tab whose large folder is still listing leaves the other tab on its own folder', async ({ skip }) => {
    const tree: Tree = { 'small/a.txt': '' };
    for (let i = 0; i < 30000; i++) tree[`large/f${i}`] = '';
    const s = await stage(skip, [], tree, {});
    const add = panel(s.page, 0).locator('.tab-add');
    await add.click();
    await row(s.page, 0, '[small]').dblclick();
    await add.click();
    await s.page.keyboard.press('Backspace');
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd'), { timeout: 30_000 }).toBe(s.left);
    await row(s.page, 0, '[large]').dblclick();
    await expect.poll(() => tabFolders(s.page, 0), { timeout: 30_000 }).toEqual([s.left, join(s.left, 'small'), join(s.left, 'large')]);
    await tabs(s.page, 0).nth(1).click();
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd'), { timeout: 30_000 }).toBe(join(s.left, 'small'));
    await tabs(s.page, 0).nth(2).locator('.tab-label').dblclick();
    await expect.poll(() => tabs(s.page, 0).count()).toBe(2);
    // The double-click's first click switched to the large folder: when its
    // listing landed before the second click, closing the tab lists the small
    // folder anew, so the panel goes back there once that listing lands.
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd'), { timeout: 30_000 }).toBe(join(s.left, 'small'));
    // A listing of the large folder still on its way answers by the time the
    // same listing answers here, and must not take the panel there again.
    await invoke(s.backend, 'list_dir', { path: join(s.left, 'large') });
    await s.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    expect(await panel(s.page, 0).getAttribute('data-cwd')).toBe(join(s.left, 'small'));
    expect(await tabFolders(s.page, 0)).toEqual([s.left, join(s.left, 'small')]);
  });

  it('the tab menu marks the lock entries as radio items', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, {});
    await tabs(s.page, 0).nth(0).click({ button: 'right' });
    const labels = () => s.page.locator('.ctx-menu .ctx-label').allTextContents();
    // The menu draws after the click returns; on a busy machine, a while after.
    await expect.poll(async () => (await labels()).slice(1, 4), { timeout: 15_000 }).toEqual(['● 잠금 해제', '○ 잠금 — 이동 허용', '○ 잠금 — 이동 시 새 탭']);
  });
});

describe('panel header', () => {
  it('a middle click on a sibling folder opens it in a new tab', async ({ skip }) => {
    const s = await stage(skip, [], { 'a/x.txt': '', 'b/y.txt': '' }, {});
    await row(s.page, 0, '[a]').dblclick();
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd')).toBe(join(s.left, 'a'));
    await panel(s.page, 0).locator('.crumb-chev').last().click();
    await s.page.locator('.ctx-menu .ctx-item', { hasText: 'b' }).click({ button: 'middle' });
    await expect.poll(() => tabFolders(s.page, 0)).toEqual([join(s.left, 'a'), join(s.left, 'b')]);
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd')).toBe(join(s.left, 'b'));
    expect(await s.page.locator('.ctx-menu').count()).toBe(0);
  });

  it('the recent-folders menu closes when the pointer leaves it', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '' }, {});
    await panel(s.page, 0).locator('button.place', { hasText: '🕘' }).click();
    const box = (await s.page.locator('.ctx-menu').boundingBox())!;
    await s.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await s.page.mouse.move(box.x + box.width + 40, box.y + box.height + 40, { steps: 4 });
    await expect.poll(() => s.page.locator('.ctx-menu').count()).toBe(0);
  });

  it('the breadcrumb shows its right end again when its bar narrows', async ({ skip }) => {
    const deep = Array.from({ length: 6 }, (_, i) => `folder-with-a-long-name-${i}`).join('/');
    const s = await stage(skip, [], { [`${deep}/x.txt`]: '' }, {});
    await s.page.setViewportSize({ width: 2400, height: 700 });
    await s.page.keyboard.press('Control+l');
    await s.page.fill('.panel.active .path-input', join(s.left, deep));
    await s.page.keyboard.press('Enter');
    await expect.poll(() => panel(s.page, 0).getAttribute('data-cwd')).toBe(join(s.left, deep));
    await s.page.setViewportSize({ width: 700, height: 700 });
    const atEnd = () => panel(s.page, 0).locator('.breadcrumb').evaluate((el) => el.scrollWidth > el.clientWidth && el.scrollLeft + el.clientWidth >= el.scrollWidth - 1);
    await expect.poll(atEnd).toBe(true);
  });
});
