import { describe, expect, it } from 'vitest';
import { PARENT_ROW, newPanelState, type PanelState, visibleRows } from '../../panel/panelState';
import type { FileEntry, Row } from '../../types';
import {
  actedOnRows, clickRow, invertSelection, moveCursor, pressRow, quickSearchIndex, rangeTo, selectAll, selectSameExt,
  setFilter, toggleName, wildcardRegex, wildcardSelect,
} from './selection';

const entry = (name: string, isDir = false): FileEntry => ({
  name, path: `/d/${name}`, isDir, size: 1, modified: 0, ext: isDir || !name.includes('.') ? '' : name.split('.').pop()!.toLowerCase(), hidden: false, readonly: false,
});
const rowsOf = (...names: string[]): Row[] => [PARENT_ROW, ...names.map((n) => entry(n, !n.includes('.')))];
const panel = (over: Partial<PanelState> = {}): PanelState => ({ ...newPanelState('/d', { key: 'name', asc: true }), ...over });
const sel = (p: PanelState) => [...p.selected].sort();
const none = { ctrl: false, shift: false, alt: false, meta: false };

describe('acted-on rows', () => {
  const rows = rowsOf('a.txt', 'b.txt');
  it.each([
    ['selected rows', panel({ selected: new Set(['b.txt']), cursor: 1 }), ['b.txt']],
    ['the cursor row when nothing is selected', panel({ cursor: 1 }), ['a.txt']],
    ['nothing on the parent row', panel({ cursor: 0 }), []],
    ['selected names hidden by the filter do not count', panel({ selected: new Set(['gone.txt']), cursor: 2 }), ['b.txt']],
  ])('%s', (_, p, want) => expect(actedOnRows(p, rows).map((r) => r.name)).toEqual(want));
});

describe('toggle and ranges', () => {
  const rows = rowsOf('A', 'B', 'c.txt');
  it('Ctrl-click on B with the cursor on A and nothing selected selects both', () => {
    expect(sel(toggleName(panel({ cursor: 1 }), rows, 'B', true))).toEqual(['A', 'B']);
  });
  it('the cursor row does not join in the inactive panel', () => {
    expect(sel(toggleName(panel({ cursor: 1 }), rows, 'B', false))).toEqual(['B']);
  });
  it('toggling the cursor row alone selects only it', () => {
    expect(sel(toggleName(panel({ cursor: 1 }), rows, 'A', true))).toEqual(['A']);
  });
  it('a range in either direction skips the parent row', () => {
    expect(sel(rangeTo(panel({ cursor: 2 }), rows, 0))).toEqual(['A', 'B']);
    expect(sel(rangeTo(panel({ cursor: 1 }), rows, 3))).toEqual(['A', 'B', 'c.txt']);
  });
  it('Shift+Down from the first row selects it and the next', () => {
    const p = moveCursor(panel({ cursor: 1 }), rows, 2, true);
    expect([p.cursor, sel(p)]).toEqual([2, ['A', 'B']]);
  });
  it('select all leaves out the parent row', () => expect(sel(selectAll(panel(), rows))).toEqual(['A', 'B', 'c.txt']));
});

describe('invert with a filter', () => {
  it('a selected row hidden by the filter drops out', () => {
    const p = panel({ entries: [entry('a.txt'), entry('b.log'), entry('c.txt')], selected: new Set(['b.log', 'a.txt']), filter: 'txt' });
    const rows = visibleRows(p, { showHidden: true });
    expect(sel(invertSelection(p, rows))).toEqual(['c.txt']);
  });
});

describe('wildcards', () => {
  it.each([
    ['IMG_????.jpg', 'img_0001.JPG', true],
    ['IMG_????.jpg', 'IMG_01.jpg', false],
    ['*.txt', 'notes.TXT', true],
    ['*.txt', 'notes.txt.bak', false],
    ['a+b(1).txt', 'a+b(1).txt', true],
    ['[x]*', '[x] y', true],
    ['보고서*', '보고서 2024.hwp', true],
    ['a.c', 'abc', false],
    ['*', 'new\nline', true],
  ])('%s against %s', (pattern, name, want) => expect(wildcardRegex(pattern)!.test(name)).toBe(want));

  it('a blank pattern does nothing', () => expect(wildcardRegex('  ')).toBeNull());

  it('selects folders too and deselects by the same rule', () => {
    const rows = rowsOf('photos', 'p.jpg', 'x.txt');
    const on = wildcardSelect(panel(), rows, ' p* ', true);
    expect(sel(on)).toEqual(['p.jpg', 'photos']);
    expect(sel(wildcardSelect(on, rows, '*.jpg', false))).toEqual(['photos']);
  });
});

describe('same extension', () => {
  it('adds the files with the cursor file extension, any case', () => {
    const rows = [PARENT_ROW, entry('a.TXT'), entry('b.txt'), entry('c.md'), entry('txt')];
    expect(sel(selectSameExt(panel({ cursor: 1 }), rows))).toEqual(['a.TXT', 'b.txt']);
  });
});

describe('mouse', () => {
  const rows = rowsOf('a.txt', 'b.txt', 'c.txt');
  const opts = { wasActive: true, clearSelOnClick: true };
  it('pressing a selected row defers the clear to the click, so a drag keeps the selection', () => {
    const p = panel({ cursor: 1, selected: new Set(['a.txt', 'b.txt']) });
    const pressed = pressRow(p, rows, 2, none, opts);
    expect(sel(pressed.panel)).toEqual(['a.txt', 'b.txt']);
    expect(sel(clickRow(pressed.panel, rows, pressed.memory, { special: false, renaming: false }).panel)).toEqual([]);
  });
  it('a Ctrl press into the panel that was not active selects its cursor row and the pressed one', () => {
    const pressed = pressRow(panel({ cursor: 1 }), rows, 3, { ...none, ctrl: true }, { ...opts, wasActive: false });
    expect(sel(pressed.panel)).toEqual(['a.txt', 'c.txt']);
  });
  it('pressing another row clears at once', () => {
    const p = panel({ cursor: 1, selected: new Set(['a.txt']) });
    expect(sel(pressRow(p, rows, 3, none, opts).panel)).toEqual([]);
  });
  it('with the setting off the selection stays', () => {
    const p = panel({ cursor: 1, selected: new Set(['a.txt']) });
    expect(sel(pressRow(p, rows, 3, none, { ...opts, clearSelOnClick: false }).panel)).toEqual(['a.txt']);
  });
  it.each([
    ['a second click on the cursor row of the active panel', 2, true, false, true],
    ['a click that moved the cursor', 1, true, false, false],
    ['the panel was not active', 2, false, false, false],
    ['inside an archive or a virtual folder', 2, true, true, false],
  ])('slow second click: %s', (_, prevCursor, wasActive, special, want) => {
    const p = panel({ cursor: prevCursor });
    const pressed = pressRow(p, rows, 2, none, { ...opts, wasActive });
    expect(clickRow(pressed.panel, rows, pressed.memory, { special, renaming: false }).startRename).toBe(want);
  });
});

describe('quick search and filter', () => {
  const rows = rowsOf('apple.txt', 'Report.txt', 'readme.md');
  it.each([
    ['re', 2],
    ['rea', 3],
    ['RE', 2],
    ['x', -1],
    ['..', -1],
  ])('%s', (q, want) => expect(quickSearchIndex(rows, q)).toBe(want));

  it('a filter puts the cursor on the first non-parent row', () => {
    const p = panel({ entries: [entry('a.txt'), entry('b.md')], cursor: 2 });
    const next = setFilter(p, 'MD', (q) => visibleRows(q, { showHidden: true }));
    expect([next.filter, next.cursor]).toEqual(['MD', 1]);
  });
});
