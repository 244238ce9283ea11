import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import { PARENT_ROW } from './panelState';
import { footerText, shownCount } from './footer';

const row = (name: string, isDir: boolean, size: number) => ({
  name, path: `/x/${name}`, isDir, size, modified: 0, ext: '', hidden: false, readonly: false,
});

describe('footer', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });
  const rows = [PARENT_ROW, row('d', true, 0), row('a', false, 1024), row('b', false, 2048)];
  it.each([
    [[], '1 folders, 2 files (3.0 KB)'],
    [['a', 'd'], '1.0 KB / 3.0 KB, selected 2 / 3'],
  ])('with %j selected reads %s', (sel, want) => expect(footerText(rows, new Set(sel))).toBe(want));

  it('counts the rows shown, the parent row aside', () => expect(shownCount(rows)).toBe(3));
});
