// Nothing the user has is lost or changed behind their back, checked on disk
// against the real back end: a Markdown file or note with a missing picture
// opens untouched; a live text card's typing survives a view-mode switch; the
// undo of a card's first move is saved; a rename during a canvas save keeps
// the new name; a note's pending save is written when the window goes; a CSV
// with lone CR line ends is edited row by row.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Dialog, Locator, Page, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { drag, placeOf, typeIntoLiveCard } from './canvas_board';
import { type Stage, panel, row, stage, useStages } from './stage';
import { gotoViewerWindow } from './viewer_fixtures';

useStages(['canvas_load', 'canvas_save', 'read_text_enc', 'write_text_enc', 'read_text_preview', 'rename_item', 'notes_dir']);

const DOC = '.brindlemoss.vcanvas';
const READY = '.panel[data-panel="0"] [data-testid="canvas-board"][data-ready="1"]';
const CANVAS_LEFT = { 'vq-viewmode-panels': JSON.stringify(['canvas', 'detail']) };
const BROKEN = '# Trip\n\n![gone](nope.png)\n\nend\n';
const closeRequested = () => (window as unknown as { __bmCloseRequested?: () => boolean }).__bmCloseRequested?.() ?? true;

const board = (page: Page) => panel(page, 0).locator('[data-testid="canvas-board"][data-ready="1"]');
const card = (page: Page, name: string) => board(page).locator(`[data-cv="card"][data-name="${name}"]`);
const readDoc = (dir: string) => JSON.parse(readFileSync(join(dir, DOC), 'utf8')) as { items: Record<string, { x: number; y: number }> };
const pad = (n: number) => String(n).padStart(2, '0');
const today = (() => {
  const now = new Date();
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
})();

/** The note of the day in the sidebar's editor. */
async function openTodayNote(s: Stage): Promise<Locator> {
  await s.page.locator(`.cal-cell.has-note[data-date="${today}"]`).click();
  const editor = s.page.locator(`.sb-editor[data-note-path="${join(s.right, `${today}.md`)}"] .cm-content`);
  await editor.waitFor();
  return editor;
}

async function typeAtEndOfTodayNote(s: Stage, text: string) {
  const editor = await openTodayNote(s);
  await editor.press('Control+End');
  await editor.pressSequentially(text);
}

interface Case {
  name: string;
  /** Files of the left folder; the right folder holds the notes. */
  left: Record<string, string>;
  right?: Record<string, string>;
  canvas?: boolean;
  /** The steps of the user. */
  run(s: Stage): Promise<void>;
  /** What the disk holds afterwards: folder ('left' or 'right'), file, bytes (text) or a check. */
  disk: [side: 'left' | 'right', name: string, want: string | ((s: Stage) => unknown)][];
}

const CASES: Case[] = [
  {
    name: 'a Markdown file with a missing picture opened in the viewer window is neither marked nor saved',
    left: { 'trip.md': BROKEN },
    async run(s) {
      const page = await s.page.context().newPage();
      await gotoViewerWindow(page, s.backend, join(s.left, 'trip.md'), 'trip.md');
      await page.locator('.cm-md-picture-missing').waitFor();
      expect(await page.locator('[data-testid="md-dirty"]').count()).toBe(0);
      expect(await page.evaluate(closeRequested)).toBe(true);
      await page.close();
    },
    disk: [['left', 'trip.md', BROKEN]],
  },
  {
    name: 'a Markdown file with a missing picture edited in the quick preview is not saved by itself',
    left: { 'trip.md': BROKEN },
    async run(s) {
      await row(s.page, 0, 'trip').click();
      await s.page.keyboard.press('Control+q');
      await s.page.locator('[data-testid="qv-md-edit"]').click();
      await s.page.locator('[data-testid="quickview"] .cm-md-picture-missing').waitFor();
      expect(await s.page.locator('[data-testid="md-saving"]').count()).toBe(0);
      // Leaving the editor writes a save that waits at once.
      await s.page.locator('[data-testid="qv-md-view"]').click();
      await s.page.locator('[data-testid="qv-markdown"]').waitFor();
    },
    disk: [['left', 'trip.md', BROKEN]],
  },
  {
    name: 'a sidebar note with a broken picture link opens untouched',
    left: { 'x.txt': 'x' },
    right: { [`${today}.md`]: BROKEN },
    async run(s) {
      await openTodayNote(s);
      await s.page.locator('.sb-editor .cm-md-picture-missing').waitFor();
      expect(await s.page.locator('.sb-unsaved').count()).toBe(0);
      // Back to the calendar: the editor goes, and writes a save that waits.
      await s.page.locator('.sb-editor-head .sb-icon-btn').click();
      await s.page.locator('.sb-editor').waitFor({ state: 'detached' });
    },
    disk: [['right', `${today}.md`, BROKEN]],
  },
  {
    name: 'a live text card\'s typing survives Ctrl+1 refused, and the file stays as it was',
    left: { 'note.txt': 'first line\n' },
    canvas: true,
    async run(s) {
      const c = card(s.page, 'note.txt');
      await typeIntoLiveCard(s.page, board(s.page), c, 'second ');
      const asked: string[] = [];
      s.page.once('dialog', (d: Dialog) => {
        asked.push(d.message());
        void d.dismiss();
      });
      // The key goes to the window, not the card's editor.
      await s.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await s.page.keyboard.press('Control+1');
      await expect.poll(() => asked.length).toBe(1);
      expect(await board(s.page).count()).toBe(1);
      expect(await c.locator('.cm-content').textContent()).toContain('second');
    },
    disk: [['left', 'note.txt', 'first line\n']],
  },
  {
    name: 'the undo of a card\'s first move on a folder without a board document is saved',
    left: { 'one.txt': '1', 'two.txt': '2' },
    canvas: true,
    async run(s) {
      const one = card(s.page, 'one.txt');
      await one.waitFor();
      const before = await placeOf(one);
      await drag(s.page, one, 0, 150);
      await expect.poll(() => existsSync(join(s.left, DOC)) && readDoc(s.left).items['one.txt'], { timeout: 5000 }).toEqual(await placeOf(one));
      await s.page.keyboard.press('Control+z');
      await expect.poll(() => placeOf(one)).toEqual(before);
      await expect.poll(() => readDoc(s.left).items['one.txt'], { timeout: 5000 }).toEqual(before);
      // Settled: the board still shows the card where the undo put it.
      expect(await placeOf(one)).toEqual(before);
    },
    disk: [['left', DOC, (s) => expect(readDoc(s.left).items['one.txt']).toEqual({ x: 0, y: 0 })]],
  },
  {
    name: 'a rename while the board\'s save is on its way keeps the new name and the moved place',
    left: { 'one.txt': '1', 'two.txt': '2' },
    canvas: true,
    async run(s) {
      const one = card(s.page, 'one.txt');
      await one.waitFor();
      // The document exists first.
      await drag(s.page, one, 0, 60);
      await expect.poll(() => existsSync(join(s.left, DOC)), { timeout: 5000 }).toBe(true);
      // The next save is held on its way to the back end until the rename is through.
      let release!: () => void;
      const held = new Promise<void>((done) => { release = done; });
      let saves = 0;
      let heldSeen!: () => void;
      const saveHeld = new Promise<void>((done) => { heldSeen = done; });
      let renameSaved!: () => void;
      const renameSave = new Promise<void>((done) => { renameSaved = done; });
      await s.page.route((url) => url.pathname.endsWith('/__bm/invoke/canvas_save'), async (route: Route) => {
        const n = ++saves;
        if (n === 1) {
          heldSeen();
          await held;
          await route.continue();
        } else {
          const res = await route.fetch();
          await route.fulfill({ response: res });
          renameSaved();
        }
      });
      await drag(s.page, one, 80, 0);
      const moved = await placeOf(one);
      await saveHeld;
      // The right panel goes to the same folder and renames the file there.
      await panel(s.page, 1).locator('.path-edit').click();
      await s.page.fill('.panel[data-panel="1"] .path-input', s.left);
      await s.page.keyboard.press('Enter');
      await row(s.page, 1, 'one').click();
      await s.page.keyboard.press('F2');
      const field = s.page.locator('.rename-input');
      await field.fill('renamed.txt');
      await field.press('Enter');
      await expect.poll(() => existsSync(join(s.left, 'renamed.txt'))).toBe(true);
      await card(s.page, 'renamed.txt').waitFor();
      // A rename that does not wait for the running save writes at once; one that waits cannot before the release.
      await Promise.race([renameSave, s.page.waitForTimeout(4000)]);
      release();
      await expect.poll(() => readDoc(s.left).items, { timeout: 10_000 }).toEqual({ 'renamed.txt': moved, 'two.txt': { x: 176, y: 0 } });
    },
    disk: [['left', DOC, (s) => expect(Object.keys(readDoc(s.left).items).sort()).toEqual(['renamed.txt', 'two.txt'])]],
  },
  {
    name: 'a note\'s pending auto-save is written before the window closes',
    left: { 'x.txt': 'x' },
    right: { [`${today}.md`]: '# Today\n' },
    async run(s) {
      await typeAtEndOfTodayNote(s, 'typed');
      // The window asks to close: it stays until the note is written, then closes itself.
      expect(await s.page.evaluate(closeRequested)).toBe(false);
      await expect.poll(() => readFileSync(join(s.right, `${today}.md`), 'utf8')).toBe('# Today\ntyped');
    },
    disk: [['right', `${today}.md`, '# Today\ntyped']],
  },
  {
    name: 'a note\'s pending auto-save is written when the page goes away',
    left: { 'x.txt': 'x' },
    right: { [`${today}.md`]: '# Today\n' },
    async run(s) {
      await typeAtEndOfTodayNote(s, 'gone');
      await s.page.close();
      await expect.poll(() => readFileSync(join(s.right, `${today}.md`), 'utf8'), { timeout: 5000 }).toBe('# Today\ngone');
    },
    disk: [['right', `${today}.md`, '# Today\ngone']],
  },
  {
    name: 'a CSV with lone CR line ends is edited cell by cell and keeps its rows and line ends',
    left: { 'cr.csv': 'a,b\rc,d\r' },
    async run(s) {
      const page = await s.page.context().newPage();
      await gotoViewerWindow(page, s.backend, join(s.left, 'cr.csv'), 'cr.csv');
      await page.waitForSelector('[data-testid="csv-grid"]');
      expect(await page.textContent('td[data-r="1"][data-c="0"]')).toBe('c');
      await page.click('td[data-r="0"][data-c="0"]');
      await page.keyboard.press('Enter');
      const input = page.locator('[data-testid="csv-input"]');
      await input.fill('x');
      await input.press('Control+s');
      await page.waitForSelector('[data-testid="csv-saved"]');
      await page.close();
    },
    disk: [['left', 'cr.csv', 'x,b\rc,d\r']],
  },
];

describe('nothing is lost', () => {
  it.for(CASES)('$name', async (c, ctx) => {
    const storage: Record<string, string> = c.canvas ? { ...CANVAS_LEFT } : {};
    const s = await stage(() => ctx.skip(), [], c.left, c.right ?? {}, {
      storage,
      ready: c.canvas ? READY : undefined,
      // The notes live in the right folder.
      before: (_l, r) => {
        if (c.right) storage['vq-settings'] = JSON.stringify({ notesPath: r });
      },
    });
    await c.run(s);
    for (const [side, name, want] of c.disk) {
      const dir = side === 'left' ? s.left : s.right;
      if (typeof want === 'string') expect(readFileSync(join(dir, name), 'utf8')).toBe(want);
      else want(s);
    }
  });
});
