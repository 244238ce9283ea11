// The 3D model view against the real back end in Chromium's software WebGL:
// STL, OBJ and glTF open and switch display modes, a generated SketchUp
// model shows its scenes and hides a layer, a Blender file without Blender
// says so, and fifty views opened and closed in a row give their WebGL
// contexts back.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { gltf, gltfWith, obj, stl } from './doc_fixtures';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { started, typePath } from './mainwin_tree';
import { gotoViewerWindow } from './viewer_fixtures';

const MAKE_SKP = resolve(__dirname, '../../tests/models/make_skp.py');

/** How many different colours a screenshot of `target` holds (one: nothing drawn). */
async function colours(page: Page, target: Locator): Promise<number> {
  const shot = (await target.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set<number>();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, shot);
}

describe('3D model view', () => {
  let dir: string;
  let backend: Backend;
  let opened: OpenedPage;
  let page: Page;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'bm-models-'));
    writeFileSync(join(dir, 'tetra.stl'), stl());
    writeFileSync(join(dir, 'cube.obj'), obj());
    writeFileSync(join(dir, 'tri.gltf'), gltf());
    // A buffer in a file of its own, found beside the model; its name needs escaping in an address.
    const apart = gltfWith('tri data #1.bin');
    writeFileSync(join(dir, 'apart.gltf'), apart.json);
    writeFileSync(join(dir, 'tri data #1.bin'), apart.bytes);
    writeFileSync(join(dir, 'scene.blend'), Buffer.concat([Buffer.from('BLENDER-v300'), Buffer.alloc(64), Buffer.from('ENDB')]));
    execFileSync('python3', [MAKE_SKP, 'sample', join(dir, 'house.skp')]);
    execFileSync('python3', [MAKE_SKP, 'sample-scene-style', join(dir, 'scene-style.skp')]);
    backend = await startBackend();
    opened = await openPage(backend, { locale: 'en-US', path: '/viewerwin.html' });
    page = opened.page;
  });
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  const view = () => page.locator('[data-testid="viewer-model"]');
  const ready = (mode: string) => expect.poll(() => view().getAttribute('data-mode'), { timeout: 20_000 }).toBe(mode);

  it.each(['tetra.stl', 'cube.obj', 'tri.gltf', 'apart.gltf'])('%s opens solid, draws, and switches to wireframe and textured', async (name) => {
    await gotoViewerWindow(page, backend, join(dir, name), name);
    await ready('solid');
    await expect.poll(() => colours(page, page.locator('.model-canvas canvas'))).toBeGreaterThan(2);
    // The mode in force is marked: its button looks unlike the others.
    const look = (mode: string) => page.locator(`[data-testid="model-${mode}"]`).evaluate((b) => getComputedStyle(b).backgroundColor);
    expect(await look('solid')).not.toBe(await look('wire'));
    expect(await look('textured')).toBe(await look('wire'));
    await page.locator('[data-testid="model-wire"]').click();
    await ready('wire');
    await page.locator('[data-testid="model-textured"]').click();
    await ready('textured');
    expect(await page.locator('[data-testid="viewer-failed"]').count()).toBe(0);
    // Only the glTF file carries an animation.
    expect(await page.locator('[data-testid="model-play"]').count()).toBe(name.endsWith('.gltf') ? 1 : 0);
  });

  it('the loading note shows while the view\'s own code is still on its way', async () => {
    const fresh = await opened.context.newPage();
    let release = () => {};
    const held = new Promise<void>((done) => {
      release = done;
    });
    await fresh.route(/\/assets\/model-[^/]*\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    try {
      await gotoViewerWindow(fresh, backend, join(dir, 'cube.obj'), 'cube.obj');
      const note = fresh.locator('[data-testid="model-loading"]');
      await note.waitFor();
      expect(await note.textContent()).toBe('Loading 3D model…');
      release();
      await expect.poll(() => fresh.locator('[data-testid="viewer-model"]').getAttribute('data-mode'), { timeout: 20_000 }).toBe('solid');
    } finally {
      release();
      await fresh.close();
    }
  });

  it('a SketchUp model shows its scenes and layers; unticking a layer hides its faces', async () => {
    await gotoViewerWindow(page, backend, join(dir, 'house.skp'), 'house.skp');
    await ready('textured');
    const panel = page.locator('[data-testid="model-panel"]');
    expect(await panel.locator('[data-testid="model-scene-home"]').textContent()).toBe('Saved view');
    expect(await panel.locator('[data-testid="model-scene"]').allTextContents()).toEqual(['Front', 'Plainstyle']);
    const layers = panel.locator('[data-testid="model-layer"]');
    expect(await layers.evaluateAll((els) => els.map((e) => [e.getAttribute('data-layer'), (e as HTMLInputElement).checked])))
      .toEqual([['Base', true], ['Hidden', false], ['Top', true]]);
    expect(await page.locator('[data-testid="model-style"]').getAttribute('class')).toBe('on');
    const canvas = page.locator('.model-canvas canvas');
    const before = await canvas.screenshot();
    await panel.locator('[data-layer="Top"]').uncheck();
    await expect.poll(async () => (await canvas.screenshot()).equals(before)).toBe(false);
    await panel.locator('[data-testid="model-layers-saved"]').click();
    expect(await layers.evaluateAll((els) => els.map((e) => (e as HTMLInputElement).checked))).toEqual([true, false, true]);
    await panel.locator('[data-testid="model-scene"]', { hasText: 'Front' }).click();
    expect(await panel.locator('[data-testid="model-scene"].on').textContent()).toBe('Front');
  });

  it('a scene\'s own style shows in a file without a style of its own', async () => {
    await gotoViewerWindow(page, backend, join(dir, 'scene-style.skp'), 'scene-style.skp');
    await ready('textured');
    const panel = page.locator('[data-testid="model-panel"]');
    expect(await page.locator('[data-testid="model-style"]').count()).toBe(0);
    await panel.locator('[data-testid="model-scene"]', { hasText: 'Front' }).click();
    expect(await page.locator('[data-testid="model-style"]').getAttribute('class')).toBe('on');
    await panel.locator('[data-testid="model-scene"]', { hasText: 'Plain' }).click();
    expect(await page.locator('[data-testid="model-style"]').count()).toBe(0);
  });

  it('a Blender file without Blender shows the not-found text', async () => {
    await page.evaluate(() => localStorage.setItem('vq-settings', JSON.stringify({ blenderPath: '/nowhere/blender' })));
    await gotoViewerWindow(page, backend, join(dir, 'scene.blend'), 'scene.blend');
    await expect.poll(() => page.locator('[data-testid="viewer-failed"]').textContent(), { timeout: 20_000 }).toBe(
      'Cannot load 3D model: Blender was not found. Install Blender, or set its location in Settings › Integration › Blender executable, to view this file in 3D');
    await page.evaluate(() => localStorage.removeItem('vq-settings'));
  });

  it('fifty views opened and closed in a row give their WebGL contexts back', async () => {
    const main = await openPage(backend, { locale: 'en-US' });
    try {
      const p = main.page;
      await started(p);
      await typePath(p, dir);
      // A context of the page's own: it is lost if the views keep theirs and the browser runs short.
      await p.evaluate(() => {
        const c = document.createElement('canvas');
        (window as unknown as { sentinel: WebGLRenderingContext }).sentinel = c.getContext('webgl')!;
      });
      await p.locator('.panel.active .row', { hasText: 'tetra' }).click();
      for (let i = 0; i < 50; i++) {
        await p.keyboard.press('F3');
        await p.locator('[data-testid="viewer-model"][data-mode="solid"]').waitFor({ timeout: 20_000 });
        await p.keyboard.press('Escape');
        await p.locator('[data-testid="viewer"]').waitFor({ state: 'detached' });
      }
      expect(await p.evaluate(() => (window as unknown as { sentinel: WebGLRenderingContext }).sentinel.isContextLost())).toBe(false);
      await p.keyboard.press('F3');
      await p.locator('[data-testid="viewer-model"][data-mode="solid"]').waitFor({ timeout: 20_000 });
      await expect.poll(() => colours(p, p.locator('.model-canvas canvas'))).toBeGreaterThan(2);
    } finally {
      await main.close();
    }
  }, 240_000);
});
