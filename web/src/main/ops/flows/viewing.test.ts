import { describe, expect, it, vi } from 'vitest';
import { newPanelState, type PanelState } from '../../panel/panelState';
import type { Row, Side } from '../../types';
import type { Overlay } from '../overlays/overlays';
import { createViewing } from './viewing';
import { localPlaces } from '../../places/remote/standIn';

const row = (name: string, isDir = false): Row => ({ name, path: `/w/${name}`, isDir } as Row);
const ROWS = [{ ...row('..', true), isUp: true } as Row, row('sub', true), row('a.png'), row('b.txt'), row('c.jpg')];

function setup(newWindow: boolean, viewCopy?: (side: Side, row: Row) => boolean) {
  let panel: PanelState = { ...newPanelState('/w', { key: 'name', asc: true }), cursor: 2 };
  const overlays: Overlay[] = [];
  const openWindow = vi.fn(async () => 'viewerwin-1');
  const viewing = createViewing({
    places: localPlaces(async () => []),
    panel: () => panel,
    rows: () => ROWS,
    updatePanel: (_s: Side, f) => { panel = f(panel); },
    newWindow: () => newWindow,
    openOverlay: (o) => overlays.push(o),
    toast: () => undefined,
    resolve: async (path, name) => ({ kind: 'image', path, name }),
    openWindow,
    viewCopy,
  });
  return { viewing, overlays, openWindow, cursor: () => panel.cursor };
}

describe('viewing from the main window', () => {
  it('with viewerNewWindow on, opens a window with the panel\'s files as siblings', async () => {
    const s = setup(true);
    await s.viewing.show(0, ROWS[3]);
    expect(s.openWindow).toHaveBeenCalledWith('/w/b.txt', 'b.txt', undefined,
      [{ path: '/w/a.png', name: 'a.png' }, { path: '/w/b.txt', name: 'b.txt' }, { path: '/w/c.jpg', name: 'c.jpg' }]);
    expect(s.overlays).toEqual([]);
  });

  it('otherwise resolves the viewer into the overlay', async () => {
    const s = setup(false);
    await s.viewing.show(0, ROWS[2]);
    expect(s.overlays).toEqual([{ kind: 'viewer', side: 0, descriptor: { kind: 'image', path: '/w/a.png', name: 'a.png' } }]);
  });

  it('navigates over file rows only, moving the cursor', async () => {
    const s = setup(false);
    const nav = s.viewing.nav(0, '/w/a.png')!;
    expect(nav).toMatchObject({ index: 0, total: 3, hasPrev: false, hasNext: true });
    expect(nav.images!.map((i) => i.name)).toEqual(['a.png', 'c.jpg']);
    nav.go(1);
    expect(s.cursor()).toBe(3);
    await vi.waitFor(() => expect(s.overlays.at(-1)).toMatchObject({ descriptor: { path: '/w/b.txt' } }));
    nav.sync('/w/c.jpg', false);
    expect(s.cursor()).toBe(4);
    expect(s.overlays).toHaveLength(1);
  });

  it('a fetched copy navigates among the rows it came from; a step fetches the neighbour the same way', async () => {
    const fetched: string[] = [];
    const s = setup(false, (_side, r) => (fetched.push(r.path), true));
    await s.viewing.show(0, { ...ROWS[2], path: '/tmp/remote-1/a.png' }, '/w/a.png');
    const nav = s.viewing.nav(0, '/tmp/remote-1/a.png')!;
    expect(nav).toMatchObject({ index: 0, total: 3, hasNext: true });
    nav.go(1);
    expect(fetched).toEqual(['/w/b.txt']);
    expect(s.cursor()).toBe(3);
    expect(s.overlays).toHaveLength(1);
  });
});
