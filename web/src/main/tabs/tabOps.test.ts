import { describe, expect, it } from 'vitest';
import {
  type TabList, clickTab, closeMany, closeTab, dropAcross, followFolder, isRefused, newTab, nextTab, openInNewTab, rangeSelection,
  reorder, sendToOther, setLock,
} from './tabOps';

const list = (tabsText: string, active = 0): TabList => ({
  tabs: tabsText.split(' ').map((s) => ({
    cwd: `/${s.replace(/[!*]/g, '')}`,
    lock: s.endsWith('!') ? 'tab' : s.endsWith('*') ? 'allow' : 'none',
  })),
  active,
});
const cwds = (l: TabList) => l.tabs.map((t) => t.cwd.slice(1)).join(' ');

describe('tab operations', () => {
  it('a new tab goes after the active one without loading', () => {
    const l = newTab(list('a b c', 0), '/a');
    expect([cwds(l), l.active]).toEqual(['a a b c', 1]);
    expect(openInNewTab(list('a b', 1), '/x')).toEqual({ list: { ...list('a b x', 2) }, navigate: '/x' });
  });

  it.each([
    ['a', 0, 0, 'last-tab'],
    ['a b*', 0, 1, 'locked'],
    ['a b!', 0, 1, 'locked'],
  ])('closing in %s (active %i) tab %i is refused: %s', (tabsText, active, idx, why) =>
    expect(closeTab(list(tabsText, active), idx)).toEqual({ refusal: why }));

  it.each([
    ['a b', 1, 1, 'a', 0, '/a'],
    ['a b c', 2, 0, 'b c', 1, undefined],
    ['a b c', 0, 2, 'a b', 0, undefined],
    ['a b c', 1, 1, 'a c', 1, '/c'],
  ])('closing in %s (active %i) tab %i leaves %s active %i, showing %s', (tabsText, active, idx, left, act, nav) => {
    const r = closeTab(list(tabsText, active), idx);
    if (isRefused(r)) throw new Error(r.refusal);
    expect([cwds(r.list), r.list.active, r.navigate]).toEqual([left, act, nav]);
  });

  it('closing many skips locked tabs and refuses to close all', () => {
    expect(closeMany(list('a* b! c', 0), [0, 1])).toEqual({ refusal: 'none-closable' });
    expect(closeMany(list('a b c', 0), [0, 1, 2])).toEqual({ refusal: 'last-tab' });
    const r = closeMany(list('a b c d', 3), [0, 1, 1, 9]);
    if (isRefused(r)) throw new Error(r.refusal);
    expect([cwds(r.list), r.list.active, r.navigate]).toEqual(['c d', 1, undefined]);
    const s = closeMany(list('a b c d', 2), [2, 3]);
    if (isRefused(s)) throw new Error(s.refusal);
    expect([cwds(s.list), s.list.active, s.navigate]).toEqual(['a b', 1, '/b']);
  });

  it.each([
    [0, 2, 0, 'b a c d', 1],
    [0, 4, 0, 'b c d a', 3],
    [3, 0, 0, 'd a b c', 1],
    [2, 0, 1, 'c a b d', 2],
    [1, 1, 1, 'a b c d', 1],
    [1, 2, 1, 'a b c d', 1],
  ])('reorder from %i to %i with active %i gives %s active %i', (from, to, active, want, wantActive) => {
    const r = reorder(list('a b c d', active), from, to);
    expect([cwds(r), r.active]).toEqual([want, wantActive]);
  });

  it('next tab wraps, a single tab stays', () => {
    expect(nextTab(list('a b', 1))).toMatchObject({ list: { active: 0 }, navigate: '/a' });
    expect(nextTab(list('a', 0)).navigate).toBeUndefined();
  });

  it('locks and the following folder', () => {
    expect(setLock(list('a b'), 1, 'tab').tabs[1].lock).toBe('tab');
    expect(cwds(followFolder(list('a b', 1), '/z'))).toBe('a z');
  });

  it('dropping a tab across panels moves it and activates it there', () => {
    expect(dropAcross(list('a'), list('x'), 0)).toEqual({ refusal: 'cannot-move-last' });
    const r = dropAcross(list('a b c', 1), list('x'), 1);
    if (isRefused(r)) throw new Error(r.refusal);
    expect([cwds(r.source), r.source.active, r.sourceNavigate]).toEqual(['a c', 1, '/c']);
    expect([cwds(r.target), r.target.active, r.targetNavigate]).toEqual(['x b', 1, '/b']);
  });

  it('splitting three selected tabs keeps the first and moves two', () => {
    const r = sendToOther(list('a b c d', 3), list('x'), [1, 2, 3]);
    if (isRefused(r)) throw new Error(r.refusal);
    expect([cwds(r.source), r.source.active, r.sourceNavigate]).toEqual(['a b', 1, '/b']);
    expect([cwds(r.target), r.target.active, r.targetNavigate]).toEqual(['x c d', 2, '/d']);
    expect(sendToOther(list('a'), list('x'), [0])).toEqual({ refusal: 'cannot-move-all' });
  });

  it('sending one tab keeps the active one when it stays', () => {
    const r = sendToOther(list('a b c', 2), list('x'), [0]);
    if (isRefused(r)) throw new Error(r.refusal);
    expect([cwds(r.source), r.source.active, r.sourceNavigate]).toEqual(['b c', 1, undefined]);
  });

  it('shift range clamps the anchor', () => expect([...rangeSelection(9, 1, 4)]).toEqual([1, 2, 3]));

  it('Ctrl toggles and anchors, Shift selects from the anchor, a plain click clears and switches', () => {
    let l = list('a b c d', 0);
    l = clickTab(l, 1, { ctrl: true, shift: false }).list;
    l = clickTab(l, 3, { ctrl: false, shift: true }).list;
    expect([l.multi, l.anchor, l.active]).toEqual([[1, 2, 3], 1, 0]);
    const plain = clickTab(l, 2, { ctrl: false, shift: false });
    expect([plain.list.multi, plain.list.anchor, plain.list.active, plain.navigate]).toEqual([undefined, 2, 2, '/c']);
  });

  it('every change of the list clears the multi-selection', () => {
    const l: TabList = { ...list('a b c d', 0), multi: [2, 3], anchor: 2 };
    const changed = [
      newTab(l, '/n'),
      openInNewTab(l, '/n').list,
      setLock(l, 1, 'allow'),
      reorder(l, 0, 2),
      (closeTab(l, 1) as { list: TabList }).list,
      (closeMany(l, [1]) as { list: TabList }).list,
      (dropAcross(l, list('x'), 1) as { source: TabList }).source,
      (sendToOther(l, list('x'), [1]) as { source: TabList }).source,
    ];
    for (const c of changed) expect(c.multi).toBeUndefined();
    expect(followFolder(l, '/moved').multi).toEqual([2, 3]);
  });
});
