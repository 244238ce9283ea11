import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import { createRegistry } from '../ops/actions/registry';
import type { Overlay } from '../ops/overlays/overlays';
import { type PanelState, newPanelState } from '../panel/panelState';
import { registerSearch } from './register';
import { RECENT } from '../../paths';

function searchFrom(panel: PanelState) {
  const opened: Overlay[] = [];
  const closed: string[] = [];
  const toasts: string[] = [];
  const reg = createRegistry();
  registerSearch(reg, {
    panel: () => panel, active: () => 0, toast: (m) => void toasts.push(m),
    openOverlay: (o) => void opened.push(o), closeOverlay: (k) => void closed.push(k),
  });
  reg.run('search');
  return { opened, closed, toasts };
}

describe('the search action', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });

  it('opens the dialog on the active local folder, closing a menu first', () => {
    expect(searchFrom(newPanelState('/home/u/docs', { key: 'name', asc: true }))).toEqual({
      opened: [{ kind: 'search', root: '/home/u/docs' }], closed: ['menu'], toasts: [],
    });
  });

  it.each([
    ['a virtual folder', newPanelState(RECENT, { key: 'name', asc: true })],
    ['an archive', { ...newPanelState('/home/u', { key: 'name', asc: true }), archive: { path: '/home/u/a.zip' } } as unknown as PanelState],
  ])('refuses %s', (_, panel) => {
    expect(searchFrom(panel)).toEqual({ opened: [], closed: [], toasts: ['Search works only in local folders'] });
  });
});
