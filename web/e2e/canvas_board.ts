// The canvas board as browser tests handle it: a card's place from its
// transform, and a drag with the mouse in steps as a user does.
import type { Locator, Page } from 'playwright-core';

/** A card's place on the board, from its transform. */
export async function placeOf(c: Locator): Promise<{ x: number; y: number }> {
  const m = await c.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform));
  return { x: Math.round(m.e * 100) / 100, y: Math.round(m.f * 100) / 100 };
}

/** Drags a card by (dx, dy) screen pixels with the left button. */
export async function drag(page: Page, c: Locator, dx: number, dy: number) {
  const box = (await c.locator('.cv-name').boundingBox())!;
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) await page.mouse.move(x + (dx * i) / 5, y + (dy * i) / 5);
  await page.mouse.up();
}

/** Turns a text card live (zoomed out first: the fitted card reaches under the toolbar) and types into it. */
export async function typeIntoLiveCard(page: Page, board: Locator, c: Locator, text: string): Promise<Locator> {
  await c.waitFor();
  await board.locator('[data-testid="cv-zoom-out"]').click();
  await board.locator('[data-testid="cv-zoom-out"]').click();
  await c.hover();
  await c.locator('[data-cv="card-live"]').click();
  const editor = c.locator('.cm-content');
  await editor.waitFor({ timeout: 15_000 });
  await editor.click();
  await page.keyboard.type(text);
  return editor;
}
