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
