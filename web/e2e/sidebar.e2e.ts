// The sidebar's notes and calendar, the bookmark bar and projects, against
// the real back end: note names, day notes that never overwrite a file,
// bookmarks dragged onto the bar and into a group, switching projects, and a
// launch through a project link.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startBackend } from './harness';
import { editorText } from './md_editor';
import { panel, row, stage, toast, useStages } from './stage';

useStages(['notes_dir', 'create_file', 'write_text_file', 'read_text_preview']);

let notes: string;
beforeAll(() => {
  notes = mkdtempSync(join(tmpdir(), 'bm-notes-'));
});
afterAll(() => rmSync(notes, { recursive: true, force: true }));

const settingsWith = (notesPath: string) => ({ 'vq-settings': JSON.stringify({ notesPath }) });

const pad = (n: number) => String(n).padStart(2, '0');
function thisMonthDay(day: number): string {
  const now = new Date();
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(day)}`;
}

async function openSection(page: Page, id: string) {
  await page.locator(`.sb-rail-btn[data-section="${id}"]`).click();
  await page.locator(`.sidebar[data-section="${id}"] .sb-frame`).waitFor();
}

/** Drags with the mouse in steps, as a user does, so every pointer move reaches the page. */
async function dragTo(page: Page, from: Locator, to: Locator, at: { x: number; y: number } = { x: 0.5, y: 0.5 }) {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  const x = b.x + b.width * at.x;
  const y = b.y + b.height * at.y;
  await page.mouse.move(a.x + a.width / 2 + 10, a.y + a.height / 2 + 10, { steps: 3 });
  await page.mouse.move(x, y, { steps: 8 });
  await page.mouse.up();
}

describe('notes and day notes', () => {
  it('a note named "a/b:c" becomes a_b_c.md with its heading', async ({ skip }) => {
    const dir = join(notes, 'named');
    mkdirSync(dir);
    const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: settingsWith(dir) });
    await openSection(s.page, 'notes');
    await s.page.locator('.sb-note-new').click();
    await s.page.locator('.dialog-field').fill('a/b:c');
    await s.page.keyboard.press('Enter');
    await s.page.locator(`.sb-editor[data-note-path="${join(dir, 'a_b_c.md')}"] .cm-content`).waitFor();
    expect(readFileSync(join(dir, 'a_b_c.md'), 'utf8')).toBe('# a_b_c\n\n');
  });

  it('choosing another section after a note was opened shows that section, with the note written', async ({ skip }) => {
    const dir = join(notes, 'leave');
    mkdirSync(dir, { recursive: true });
    const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: settingsWith(dir) });
    await openSection(s.page, 'notes');
    await s.page.locator('.sb-note-new').click();
    await s.page.locator('.dialog-field').fill('left behind');
    await s.page.keyboard.press('Enter');
    const editor = s.page.locator(`.sb-editor[data-note-path="${join(dir, 'left behind.md')}"] .cm-content`);
    await editor.waitFor();
    await editor.press('End');
    await editor.pressSequentially('typed');
    await openSection(s.page, 'tree');
    expect(await s.page.locator('.sb-editor').count()).toBe(0);
    await expect.poll(() => readFileSync(join(dir, 'left behind.md'), 'utf8')).toContain('typed');
  });

  it('a click on a day creates its note; an existing day note opens untouched', async ({ skip }) => {
    const dir = join(notes, 'days');
    mkdirSync(dir);
    const kept = thisMonthDay(16);
    writeFileSync(join(dir, `${kept}.md`), 'keep me\n');
    const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: settingsWith(dir) });
    const fresh = thisMonthDay(15);

    await s.page.locator(`.cal-cell[data-date="${fresh}"]`).click();
    const editor = s.page.locator(`.sb-editor[data-note-path="${join(dir, `${fresh}.md`)}"] .cm-content`);
    await expect.poll(() => editorText(editor)).toBe(`# ${fresh}\n\n`);
    expect(readFileSync(join(dir, `${fresh}.md`), 'utf8')).toBe(`# ${fresh}\n\n`);
    await s.page.locator(`.cal-cell.has-note[data-date="${fresh}"]`).waitFor();

    await s.page.locator(`.cal-cell.has-note[data-date="${kept}"]`).click();
    const old = s.page.locator(`.sb-editor[data-note-path="${join(dir, `${kept}.md`)}"] .cm-content`);
    await expect.poll(() => editorText(old)).toBe('keep me\n');
    expect(readFileSync(join(dir, `${kept}.md`), 'utf8')).toBe('keep me\n');
  });
});

describe('bookmarks', () => {
  it('a folder dragged to the bar and then onto a folder chip stays there after a reload', async ({ skip }) => {
    const groups = { groups: [{ name: 'Work', items: [] }] };
    const s = await stage(skip, [], { proj: null, 'x.txt': 'x' }, {}, {
      storage: { ...settingsWith(notes), 'vq-favorites': JSON.stringify(groups) },
    });
    const bar = s.page.locator('.bookmark-bar');
    await dragTo(s.page, row(s.page, 0, '[proj]'), bar, { x: 0.9, y: 0.5 });
    const link = bar.locator('.bm-chip.link', { hasText: 'proj' });
    await link.waitFor();

    await dragTo(s.page, link, bar.locator('.bm-chip', { hasText: 'Work' }));
    await link.waitFor({ state: 'detached' });

    await s.page.reload();
    await s.page.locator('.app[data-started="1"]').waitFor();
    await s.page.locator('.bm-chip', { hasText: 'Work' }).click();
    await s.page.locator('.bm-popup .bm-item', { hasText: 'proj' }).waitFor();
    const stored = await s.page.evaluate(() => localStorage.getItem('vq-favorites'));
    expect(JSON.parse(stored!)).toEqual({
      groups: [{ name: 'Work', items: [{ kind: 'folder', path: join(s.left, 'proj'), label: 'proj' }] }],
    });
  });
});

describe('bookmark editor', () => {
  it('"New command/CLI…" opens on a shell command with its command line field', async ({ skip }) => {
    const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: settingsWith(notes) });
    await s.page.locator('.bookmark-bar').click({ button: 'right', position: { x: 5, y: 5 } });
    await s.page.locator('.ctx-menu .ctx-item', { hasText: '명령/CLI 추가…' }).click();
    const editor = s.page.locator('.dialog.bm-edit');
    await editor.waitFor();
    expect(await editor.locator('.bm-edit-switch button.on').textContent()).toBe('셸 명령');
    expect(await editor.locator('select').first().inputValue()).toBe('command');
  });
});

const tabTitles = (page: Page, side: 0 | 1) =>
  panel(page, side).locator('.tab').evaluateAll((tabs) => tabs.map((t) => (t.getAttribute('title') ?? '').split('\n')[0]));

describe('projects', () => {
  it('switching projects restores their tabs', async ({ skip }) => {
    const root = mkdtempSync(join(tmpdir(), 'bm-proj-'));
    try {
      for (const d of ['a1', 'a2', 'b1', 'b2']) {
        mkdirSync(join(root, d));
        writeFileSync(join(root, d, `${d}.txt`), d);
      }
      const tab = (d: string) => ({ cwd: join(root, d), lock: 'none' });
      const projects = {
        projects: [
          { id: 'wa', name: 'Alpha', tabs: [[tab('a1'), tab('a2')], [tab('b1')]], active: [1, 0], dual: true },
          { id: 'wb', name: 'Beta', tabs: [[tab('b1')], [tab('b2')]], active: [0, 0], dual: true },
        ],
        current: null,
      };
      const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: { ...settingsWith(notes), 'vq-projects': JSON.stringify(projects) } });
      const chooseProject = async (name: string) => {
        await s.page.locator('.project-chip').click();
        await s.page.locator(`.pj-popup .pj-entry[data-project="${name}"]`).click();
        await s.page.locator('.project-chip', { hasText: name }).waitFor();
      };

      await chooseProject('Alpha');
      await row(s.page, 0, 'a2').waitFor();
      expect(await tabTitles(s.page, 0)).toEqual([join(root, 'a1'), join(root, 'a2')]);
      await row(s.page, 1, 'b1').waitFor();

      await chooseProject('Beta');
      await row(s.page, 0, 'b1').waitFor();
      await row(s.page, 1, 'b2').waitFor();
      expect(await tabTitles(s.page, 0)).toEqual([join(root, 'b1')]);

      await chooseProject('Alpha');
      await row(s.page, 0, 'a2').waitFor();
      expect(await tabTitles(s.page, 0)).toEqual([join(root, 'a1'), join(root, 'a2')]);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });

  it('the manager names tabs by their folders, and a desktop shortcut lands in the home folder when there is no desktop folder', async ({ skip }) => {
    const tab = (cwd: string) => ({ cwd, lock: 'none' });
    const projects = {
      projects: [{ id: 'wa', name: 'Alpha', tabs: [[tab('/usr/share'), tab('/')], [tab('/tmp')]], active: [0, 0], dual: true }],
      current: null,
    };
    const s = await stage(skip, ['create_project_shortcut'], { 'x.txt': 'x' }, {}, {
      storage: { ...settingsWith(notes), 'vq-projects': JSON.stringify(projects) },
    });
    await openSection(s.page, 'projects');
    const item = s.page.locator('.pj-item[data-project="Alpha"]');
    await item.locator('button[title="탭 보기"]').click();
    expect(await item.locator('.pj-tab .sb-name').allTextContents()).toEqual(['share', '/', 'tmp']);
    await item.locator('button[title="바탕 화면에 바로 가기 만들기"]').click();
    const entry = join(s.backend.home, 'brindlemoss \u2013 Alpha.desktop');
    await expect.poll(() => existsSync(entry)).toBe(true);
    expect(readFileSync(entry, 'utf8')).toContain('/PROJECT=');
  });

  it('a launch with a project link opens that project', async () => {
    const root = mkdtempSync(join(tmpdir(), 'bm-projlink-'));
    const backend = await startBackend({ args: ['brindlemoss://project/Alpha%20One'] });
    const { page, close } = await openPage(backend, { locale: 'ko-KR' });
    try {
      mkdirSync(join(root, 'left'));
      mkdirSync(join(root, 'right'));
      writeFileSync(join(root, 'left', 'inside-left.txt'), 'l');
      writeFileSync(join(root, 'right', 'inside-right.txt'), 'r');
      const projects = {
        projects: [{
          id: 'w1', name: 'Alpha One', active: [0, 0], dual: true,
          tabs: [[{ cwd: join(root, 'left'), lock: 'none' }], [{ cwd: join(root, 'right'), lock: 'none' }]],
        }],
        current: null,
      };
      await page.locator('.app[data-started="1"]').waitFor();
      await page.evaluate((v) => localStorage.setItem('vq-projects', v), JSON.stringify(projects));
      await page.reload();
      await toast(page, "프로젝트 'Alpha One' 열기").waitFor();
      await row(page, 0, 'inside-left').waitFor();
      await row(page, 1, 'inside-right').waitFor();
      await page.locator('.project-chip.on', { hasText: 'Alpha One' }).waitFor();
    } finally {
      await close();
      await backend.stop();
      rmSync(root, { recursive: true, force: true });
    }
  });
});

describe('the folder tree names folders as the panels do', () => {
  /** The tree is the sidebar's first section: its button would close it when already shown. */
  async function showTree(page: Page) {
    const frame = page.locator('.sidebar[data-section="tree"] .sb-frame');
    if (!(await frame.isVisible())) await openSection(page, 'tree');
  }

  async function treeMenu(page: Page, path: string, item: string) {
    await showTree(page);
    await page.locator(`.tree-row[data-path="${path}"]`).click({ button: 'right' });
    await page.locator('.ctx-menu .ctx-item', { hasText: item }).click();
  }

  it('New folder on an existing name is reported, and Ctrl+Z then leaves the folder alone', async ({ skip }) => {
    const s = await stage(skip, ['create_dir'], { 'b/keep.txt': 'keep', 'x.txt': 'x' }, {});
    await treeMenu(s.page, s.left, '새 폴더');
    await s.page.locator('.dialog-field').fill('b');
    await s.page.keyboard.press('Enter');
    await toast(s.page, "'b'은(는) 이미 있습니다").waitFor();
    await row(s.page, 0, 'x').click();
    await s.page.keyboard.press('Control+z');
    await s.page.waitForTimeout(300);
    expect(readFileSync(join(s.left, 'b', 'keep.txt'), 'utf8')).toBe('keep');
  });

  it('Rename takes a name, never a path, and a clash asks before overwriting', async ({ skip }) => {
    const s = await stage(skip, ['rename_item'], { 'a/in.txt': 'in', 'b/keep.txt': 'keep' }, {});
    await showTree(s.page);
    await s.page.locator(`.tree-row[data-path="${s.left}"]`).click();
    await s.page.locator(`.tree-row[data-path="${join(s.left, 'a')}"]`).waitFor();
    await treeMenu(s.page, join(s.left, 'a'), '이름 바꾸기');
    await s.page.locator('.dialog-field').fill('b/moved');
    await s.page.keyboard.press('Enter');
    await toast(s.page, "'b/moved'은(는) 이름으로 쓸 수 없습니다").waitFor();
    await treeMenu(s.page, join(s.left, 'a'), '이름 바꾸기');
    await s.page.locator('.dialog-field').fill('b');
    await s.page.keyboard.press('Enter');
    await s.page.locator('.dialog', { hasText: "'b' 항목이 이미 있습니다. 덮어쓰시겠습니까?" }).waitFor();
    await s.page.locator('.dialog button', { hasText: '취소' }).click();
    expect(readFileSync(join(s.left, 'a', 'in.txt'), 'utf8')).toBe('in');
    expect(readFileSync(join(s.left, 'b', 'keep.txt'), 'utf8')).toBe('keep');
  });
});

describe('a note that does not decode', () => {
  it('a Latin-1 note opens read-only with the other encodings offered, and nothing is written', async ({ skip }) => {
    const dir = join(notes, 'latin1');
    mkdirSync(dir);
    const file = join(dir, 'cafe.md');
    const content = Buffer.from('caf\xe9\n', 'latin1');
    writeFileSync(file, content);
    const s = await stage(skip, [], { 'x.txt': 'x' }, {}, { storage: settingsWith(dir) });
    await openSection(s.page, 'notes');
    await s.page.locator('.sb-note[data-note="cafe.md"]').click();
    const editor = s.page.locator(`.sb-editor[data-note-path="${file}"] .cm-content`);
    await editor.waitFor();
    await s.page.locator('[data-testid="text-lossy"]').waitFor();
    expect(await editor.getAttribute('contenteditable')).toBe('false');
    await editor.press('End');
    await s.page.keyboard.type('zz');
    await s.page.waitForTimeout(800);
    expect(readFileSync(file)).toEqual(content);
  });
});
