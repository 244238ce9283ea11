import { describe, expect, it } from 'vitest';
import { type Overlay, overlayOf, withOverlay, withoutOverlay } from './overlays';

const menu = (x: number): Overlay => ({ kind: 'menu', menu: { x, y: 0, items: [] } });

describe('overlays', () => {
  it('keeps one of each kind: opening a kind again replaces it, closing leaves the others', () => {
    let list = withOverlay([], { kind: 'palette' });
    list = withOverlay(list, menu(1));
    list = withOverlay(list, menu(2));
    expect(list.map((o) => o.kind)).toEqual(['palette', 'menu']);
    expect(overlayOf(list, 'menu')?.menu.x).toBe(2);
    const closed = withoutOverlay(list, 'palette');
    expect(closed.map((o) => o.kind)).toEqual(['menu']);
    expect(withoutOverlay(closed, 'dialog')).toBe(closed);
  });
});
