// The info sheet and the search dialog against the real back end: attributes,
// hashes, comments and tags that travel with a moved file, and a search whose
// hits stream in, whose bad filters are refused and whose hits fill a panel.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { row, stage, toast, useStages } from './stage';
import { obj, psd } from './doc_fixtures';
import { png } from './viewer_fixtures';

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
const fixture = (suite: string, name: string) => join(buildDir, 'tests', suite, 'fixtures', name);

useStages(['file_info', 'set_attributes', 'hash_file', 'read_file_meta', 'write_file_meta', 'move_items', 'search_start']);

const sheet = (s: { page: import('playwright-core').Page }) => s.page.locator('[data-testid="info-sheet"]');

async function openInfo(s: { page: import('playwright-core').Page }, side: 0 | 1, shown: string) {
  await row(s.page, side, shown).click();
  await s.page.keyboard.press('Alt+Enter');
  await sheet(s).locator('.info-name').waitFor();
}

describe('info sheet', () => {
  it('read-only from the sheet clears every write bit; turned off, the owner may write again', async ({ skip }) => {
    const s = await stage(skip, ['file_info', 'set_attributes'], { 'r.txt': 'read me' }, {});
    const file = join(s.left, 'r.txt');
    await openInfo(s, 0, 'r');
    const box = sheet(s).locator('[data-testid="info-readonly"]');
    expect(await box.isChecked()).toBe(false);
    await box.click();
    await expect.poll(() => statSync(file).mode & 0o222).toBe(0);
    await expect.poll(() => box.isChecked()).toBe(true);
    await box.click();
    await expect.poll(() => statSync(file).mode & 0o200).toBe(0o200);
  });

  it('the Hidden box shows the leading dot of the name, explains it and changes nothing', async ({ skip }) => {
    const s = await stage(skip, ['file_info'], { '.profile': 'p', 'plain.txt': 'q' }, {});
    await s.page.keyboard.press('Control+h');
    for (const [shown, hidden] of [['.profile', true], ['plain', false]] as const) {
      await openInfo(s, 0, shown);
      const box = sheet(s).locator('[data-testid="info-hidden"]');
      expect(await box.isChecked()).toBe(hidden);
      expect(await box.isDisabled()).toBe(true);
      expect(await sheet(s).locator('[data-testid="info-hidden-note"]').textContent()).toContain('점(.)');
      await s.page.keyboard.press('Escape');
      await sheet(s).waitFor({ state: 'detached' });
    }
  });

  it('computes the SHA-256 of the file', async ({ skip }) => {
    const content = 'brindlemoss hashes this\n'.repeat(1000);
    const s = await stage(skip, ['file_info', 'hash_file'], { 'h.bin': content }, {});
    await openInfo(s, 0, 'h');
    await sheet(s).locator('[data-testid="info-size"]').filter({ hasText: '(24,000 B)' }).waitFor();
    await sheet(s).locator('[data-testid="info-hash-compute"]').click();
    const hash = sheet(s).locator('[data-testid="info-hash"]');
    await hash.waitFor();
    expect(await hash.textContent()).toBe(createHash('sha256').update(content).digest('hex'));
  });

  it('comment and tags saved in the sheet are still there after the file moves', async ({ skip }) => {
    const s = await stage(skip, ['file_info', 'read_file_meta', 'write_file_meta', 'move_items'], { 'note.txt': 'n' }, {});
    await openInfo(s, 0, 'note');
    await sheet(s).locator('[data-testid="info-comment"]').fill('첫 초안');
    const tagField = sheet(s).locator('[data-testid="info-tag-field"]');
    await tagField.fill('draft');
    await tagField.press('Enter');
    await tagField.fill('review');
    await sheet(s).locator('[data-testid="info-meta-save"]').click();
    await toast(s.page, '주석·태그를 저장했습니다').waitFor();
    await s.page.keyboard.press('Escape');
    await sheet(s).waitFor({ state: 'detached' });

    await row(s.page, 0, 'note').click();
    await s.page.keyboard.press('F6');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await toast(s.page, '1개 이동 완료').waitFor();
    await openInfo(s, 1, 'note');
    expect(await sheet(s).locator('.info-path').textContent()).toBe(join(s.right, 'note.txt'));
    await expect.poll(() => sheet(s).locator('[data-testid="info-comment"]').inputValue()).toBe('첫 초안');
    expect(await sheet(s).locator('.info-tag').evaluateAll((els) => els.map((e) => e.getAttribute('data-tag')))).toEqual(['draft', 'review']);
  });
});

describe('search dialog', () => {
  const tree = {
    'art/cover.psd': 'psd1',
    'art/old/deep/sketch.psd': 'psd2',
    'art/old/readme.txt': 'text',
    'top.psd': 'psd3',
    'photo.png': 'png',
  };

  it('"*.psd" lists the nested hits as they come; "10 mib" is refused; the hits fill the panel as a flat list', async ({ skip }) => {
    const s = await stage(skip, ['search_start'], tree, {});
    await s.page.keyboard.press('Alt+F7');
    const dlg = s.page.locator('[data-testid="search-sheet"]');
    await dlg.locator('[data-testid="search-name"]').fill('*.psd');
    const status = dlg.locator('[data-testid="search-status"]');
    await status.filter({ hasText: /^3개 · [\d.]+초$/ }).waitFor();
    const paths = await dlg.locator('.search-hit').evaluateAll((els) => els.map((e) => e.getAttribute('data-path')).sort());
    expect(paths).toEqual([join(s.left, 'art/cover.psd'), join(s.left, 'art/old/deep/sketch.psd'), join(s.left, 'top.psd')].sort());

    await dlg.getByRole('button', { name: '필터' }).click();
    const min = dlg.locator('[data-testid="search-min-size"]');
    await min.fill('10 mib');
    await dlg.locator('[data-status="invalid"]').filter({ hasText: '필터 값을 읽을 수 없습니다' }).waitFor();
    expect(await dlg.locator('.search-hit').count()).toBe(0);
    await min.fill('');
    await status.filter({ hasText: /^3개 · / }).waitFor();

    await s.page.keyboard.press('Control+b');
    await dlg.waitFor({ state: 'detached' });
    await toast(s.page, '검색 결과 3개를 패널에 표시했습니다').waitFor();
    for (const shown of ['art/cover', 'art/old/deep/sketch', 'top']) await row(s.page, 0, shown).waitFor();
    expect(await row(s.page, 0, 'photo').count()).toBe(0);
  });

  it('Enter jumps to the highlighted hit: its folder with the cursor on it', async ({ skip }) => {
    const s = await stage(skip, ['search_start'], tree, {});
    await s.page.keyboard.press('Alt+F7');
    const dlg = s.page.locator('[data-testid="search-sheet"]');
    await dlg.locator('[data-testid="search-name"]').fill('sketch');
    await dlg.locator('[data-status="done"]').waitFor();
    await s.page.keyboard.press('Enter');
    await dlg.waitFor({ state: 'detached' });
    await row(s.page, 0, 'sketch').and(s.page.locator('.row.cursor')).waitFor();
    expect(await s.page.evaluate(() => JSON.parse(localStorage.getItem('vq-search-history') ?? '[]'))).toEqual(['sketch']);
  });
});

describe('quick preview', () => {
  it('follows the cursor: a fast run over the files shows only the last one', async ({ skip }) => {
    const files = Object.fromEntries(Array.from({ length: 9 }, (_, i) => [`n${i + 1}.txt`, `content of n${i + 1}`]));
    const s = await stage(skip, ['read_text_preview'], files, { 'other.txt': 'o' });
    await row(s.page, 0, 'n1').click();
    await s.page.keyboard.press('Control+q');
    const qv = s.page.locator('[data-testid="quickview"]');
    await qv.locator('[data-testid="qv-body"]', { hasText: 'content of n1' }).waitFor();
    expect(await row(s.page, 1, 'other').count()).toBe(0); // the preview stands in the other panel's slot

    // Eight moves in one task, well inside the preview's pause: only the last row may be shown.
    const shown = await s.page.evaluate(() => new Promise<string[]>((done) => {
      const box = document.querySelector('[data-testid="quickview"]')!;
      const seen: string[] = [];
      const watch = new MutationObserver(() => {
        const at = box.getAttribute('data-preview') ?? '';
        if (seen[seen.length - 1] !== at) seen.push(at);
        if (at.endsWith('n9.txt')) {
          watch.disconnect();
          done(seen);
        }
      });
      watch.observe(box, { attributes: true, attributeFilter: ['data-preview'] });
      for (let i = 0; i < 8; i++) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    }));
    expect(shown).toEqual([join(s.left, 'n9.txt')]);
    await qv.locator('[data-testid="qv-body"]', { hasText: 'content of n9' }).waitFor();
    expect(await qv.locator('[data-testid="qv-name"]').textContent()).toBe('n9.txt');

    await s.page.keyboard.press('Control+q');
    await qv.waitFor({ state: 'detached' });
    await row(s.page, 1, 'other').waitFor();
  });

  it('a video shows its size, duration and measured frame rate in the footer', async ({ skip }) => {
    try {
      execFileSync('ffmpeg', ['-version'], { stdio: 'ignore' });
    } catch {
      skip();
    }
    const s = await stage(skip, [], { 'a.txt': 'a' }, {}, {
      before: (left) => execFileSync('ffmpeg', ['-y', '-nostdin', '-loglevel', 'error', '-f', 'lavfi',
        '-i', 'testsrc=size=64x48:rate=10:duration=2', '-c:v', 'libvpx', '-b:v', '200k', join(left, 'clip.webm')]),
    });
    await row(s.page, 0, 'clip').click();
    await s.page.keyboard.press('Control+q');
    const qv = s.page.locator('[data-testid="quickview"]');
    const video = qv.locator('[data-testid="viewer-video"]');
    await video.waitFor();
    await expect.poll(() => qv.locator('[data-testid="qv-foot"]').textContent()).toMatch(/ · 64×48 · 0:02$/);
    await video.evaluate((v: HTMLVideoElement) => {
      v.muted = true;
      return v.play();
    });
    await expect.poll(() => qv.locator('[data-testid="qv-foot"]').textContent(), { timeout: 10_000 }).toMatch(/ · 64×48 · 0:02 · 10 fps$/);
    expect(await qv.locator('[data-testid="qv-foot"]').textContent()).toMatch(/^\d.* · webm · /);
  });

  it('a picture among others has the scroll view: the pictures from it on, stacked, the switch stored', async ({ skip }) => {
    const s = await stage(skip, [], {}, {}, {
      before: (left) => ['a.png', 'b.png', 'c.png'].forEach((n, i) => writeFileSync(join(left, n), png(20 + i, 10))),
    });
    await row(s.page, 0, 'b').click();
    await s.page.keyboard.press('Control+q');
    const qv = s.page.locator('[data-testid="quickview"]');
    await qv.locator('[data-testid="qv-image"]').waitFor();
    await qv.locator('[data-testid="qv-scrollview"]').click();
    await expect.poll(() => qv.locator('[data-testid="viewer-scroll"] img').evaluateAll((imgs) => imgs.map((i) => i.getAttribute('alt'))))
      .toEqual(['b.png', 'c.png']);
    expect(await s.page.evaluate(() => localStorage.getItem('vq-viewer-scrollview'))).toBe('1');
  });

  it('mounts the paint view for a PSD and a CLIP file, the board view for a PureRef board and the 3D view for a model', async ({ skip }) => {
    const s = await stage(skip, ['psd_thumb', 'open_pur'], { 'cube.obj': obj() }, {}, {
      before: (left) => {
        writeFileSync(join(left, 'art.psd'), psd(64, 32, (x) => (x < 32 ? [255, 0, 0] : [0, 0, 255])));
        copyFileSync(fixture('clip', 'layers.clip'), join(left, 'paint.clip'));
        copyFileSync(fixture('board', 'page.pur'), join(left, 'page.pur'));
      },
    });
    await row(s.page, 0, 'art').click();
    await s.page.keyboard.press('Control+q');
    const qv = s.page.locator('[data-testid="quickview"]');
    const drawn = (selector: string) => qv.locator(selector).first().evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth > 0);
    await expect.poll(() => drawn('[data-testid="paint-image"]'), { timeout: 20_000 }).toBe(true);
    for (const [name, check] of [
      ['cube', async () => expect.poll(() => qv.locator('[data-testid="viewer-model"]').getAttribute('data-mode'), { timeout: 30_000 }).toBe('solid')],
      ['page', async () => expect.poll(() => drawn('[data-testid="pur-scene"] img'), { timeout: 20_000 }).toBe(true)],
      ['paint', async () => expect.poll(() => drawn('[data-testid="paint-image"]'), { timeout: 20_000 }).toBe(true)],
    ] as const) {
      await s.page.keyboard.press('ArrowDown');
      await expect.poll(() => qv.getAttribute('data-preview')).toBe(join(s.left, `${name}.${{ cube: 'obj', page: 'pur', paint: 'clip' }[name]}`));
      await check();
    }
    // The view fills the pane below the head.
    const sizes = await qv.evaluate((box) => ({ pane: box.querySelector('[data-testid="qv-body"]')!.clientHeight, view: box.querySelector('.qv-view')!.clientHeight }));
    expect(sizes.view).toBe(sizes.pane);
  }, 90_000);
});
