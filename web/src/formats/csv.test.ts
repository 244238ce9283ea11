import { describe, expect, it } from 'vitest';
import {
  blockOf, clearBlock, columnAt, columnWidths, copyBlock, deleteColumns, deleteRows, insertColumnAfter, insertRowAfter,
  newParse, paste, parseAll, parseSlice, serialise, setCell,
} from './csv';

describe('CSV parsing and writing', () => {
  it('a quoted middle field with a comma and a doubled quote round-trips', () => {
    const line = 'a,"b,""c",d';
    expect(parseAll(line, ',')).toEqual([['a', 'b,"c', 'd']]);
    expect(serialise(parseAll(line, ','), ',')).toBe(line);
  });

  it.each([
    ['a,b\nc,d\n', [['a', 'b'], ['c', 'd']]],
    ['a,b\r\nc', [['a', 'b'], ['c']]],
    ['', [['']]],
    ['"x\ny",z', [['x\ny', 'z']]],
    ['"open', [['open']]],
    ['a,\n', [['a', '']]],
    ['a,b\rc,d\r', [['a', 'b'], ['c', 'd']]],
    ['a\r\rb', [['a'], [''], ['b']]],
    ['"x\ry",z\rw', [['x\ry', 'z'], ['w']]],
  ])('%j', (text, want) => {
    expect(parseAll(text, ',')).toEqual(want);
  });

  it('a final line break adds no row, and the saved file ends without one', () => {
    expect(serialise(parseAll('a\nb\n', ','), ',')).toBe('a\r\nb');
  });

  it('quotes by the dialect: a comma needs quotes in CSV, not in TSV', () => {
    expect(serialise([['x,y', 'z']], '\t')).toBe('x,y\tz');
    expect(serialise([['x,y', 'z']], ',')).toBe('"x,y",z');
  });

  it('stops at a slice boundary and goes on where it stopped', () => {
    const text = Array.from({ length: 5000 }, (_, i) => `${i},"q${i}"`).join('\n');
    const s = newParse();
    let slices = 1;
    while (!parseSlice(text, ',', s, () => true)) slices++;
    expect(slices).toBe(5);
    expect(s.rows).toEqual(parseAll(text, ','));
    expect(s.rows[4999]).toEqual(['4999', 'q4999']);
  });
});

describe('grid edits', () => {
  const t = [['a', 'b', 'c'], ['d', 'e'], ['f']];
  it('pasting three lines into the last row adds two rows', () => {
    const out = paste(t, { r: 2, c: 1 }, 'x\ty\r\nz\nw\n');
    expect(out).toEqual([['a', 'b', 'c'], ['d', 'e'], ['f', 'x', 'y'], ['', 'z'], ['', 'w']]);
  });

  it('deleting every row leaves one empty row of column-count cells', () => {
    expect(deleteRows(t, { top: 0, bottom: 2, left: 0, right: 0 }, 3)).toEqual([['', '', '']]);
  });

  it('copies blocks, clears existing cells only, inserts and deletes columns', () => {
    const b = blockOf({ anchor: { r: 1, c: 2 }, focus: { r: 0, c: 1 } });
    expect(copyBlock(t, b)).toBe('b\tc\r\ne\t');
    expect(clearBlock(t, b)).toEqual([['a', '', ''], ['d', ''], ['f']]);
    expect(insertColumnAfter(t, 1)).toEqual([['a', 'b', '', 'c'], ['d', 'e', ''], ['f', '']]);
    expect(deleteColumns(t, { top: 0, bottom: 0, left: 0, right: 0 })).toEqual([['b', 'c'], ['e'], ['']]);
    expect(insertRowAfter(t, 0, 3)[1]).toEqual(['', '', '']);
    expect(setCell(t, 2, 2, 'z')[2]).toEqual(['f', '', 'z']);
  });

  it('measures columns from a sample and finds columns by position', () => {
    const w = columnWidths([['x', 'a much longer text here']], 2, (s) => s.length * 7);
    expect(w).toEqual([56, Math.ceil(23 * 7) + 16]);
    expect(columnAt([56, 100, 300], 0)).toBe(0);
    expect(columnAt([56, 100, 300], 56)).toBe(1);
    expect(columnAt([56, 100, 300], 299)).toBe(2);
  });
});
