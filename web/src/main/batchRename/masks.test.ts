import { describe, expect, it } from 'vitest';
import { DEFAULT_OPTIONS, type RenameOptions, buildPreview, counterNumbers, evaluateMask, findReplace, invalidReason, itemContext, previewStatus } from './masks';

const file = (name: string, modified = 0) => ({ name, path: `/p/g/f/${name}`, isDir: false, modified });
const opts = (patch: Partial<RenameOptions> = {}): RenameOptions => ({ ...DEFAULT_OPTIONS, ...patch });
const names = (rows: string[], patch: Partial<RenameOptions>, existing: string[] = []) =>
  buildPreview(rows.map((n) => file(n)), opts(patch), existing).rows.map((r) => [r.newName, r.reason]);

describe('masks', () => {
  const item = (name: string, index = 0) => itemContext(file(name, new Date(2024, 2, 7, 9, 5, 1).getTime()), index);
  it.each([
    ['[N2-3]', 'abcdef.txt', 'bc'],
    ['[N-2-]', 'abcdef.txt', 'ef'],
    ['[N2,3]', 'abcdef.txt', 'bcd'],
    ['[N3]', 'abcdef.txt', 'c'],
    ['[N-3--2]', 'abcdef.txt', 'de'],
    ['[N-3-2]', 'abcdef.txt', 'de'],
    ['[E]-[P]-[G]', 'a.txt', 'txt-f-g'],
    ['[U][N] x[n][N]', 'ab.c', 'AB Xab'],
    ['[F]hello wORLD-x2y', 'q', 'Hello World-X2y'],
    ['[[[N]]]', 'x.y', '[x]'],
    ['[Y]-[M]-[D] [h][m][s] [d] [t]', 'x', '2024-03-07 090501 2024-03-07 09.05.01'],
    ['[C]', 'x', '01'],
    ['[C10+2:3]', 'x', '010'],
    ['[C-5:3]', 'x', '-005'],
    ['[Caa+1]', 'x', 'aa'],
    ['[CZ]', 'x', 'Z'],
  ])('%s on %s gives %s', (mask, name, expected) => {
    expect(evaluateMask(mask, item(name), opts())).toBe(expected);
  });

  it('counters count by the row index', () => {
    const o = opts();
    expect([0, 1, 2].map((i) => evaluateMask('[Caa+1]', item('x', i), o))).toEqual(['aa', 'ab', 'ac']);
    expect([0, 1, 2].map((i) => evaluateMask('[CZ+1]', item('x', i), o))).toEqual(['Z', 'AA', 'AB']);
    expect([0, 1].map((i) => evaluateMask('[C10+2:3]', item('x', i), o))).toEqual(['010', '012']);
  });

  it.each([
    ['[N', '닫히지 않은 [ 토큰'],
    ['[Q]', '알 수 없는 토큰 [Q]'],
    ['[Nx]', '잘못된 범위: x'],
  ])('%s fails with %s', (mask, message) => {
    expect(() => evaluateMask(mask, item('a'), opts())).toThrow(message);
  });
});

describe('find and replace', () => {
  it.each([
    [{ find: 'a|b', replace: '1' }, 'abcab.txt', '11c11.txt'],
    [{ find: 'a|b', replace: '1|2' }, 'abAB', '1212'],
    [{ find: 'a', replace: 'x', caseSensitive: true }, 'aA', 'xA'],
    [{ find: 'i*g', replace: '$1' }, 'img.jpg', '$1'],
    [{ find: '(\\d+)', replace: '<$1>', regex: true }, 'a12b3', 'a<12>b<3>'],
    [{ find: '', replace: 'q' }, 'same', 'same'],
  ])('%j on %s', (patch, text, expected) => {
    expect(findReplace(text, opts(patch))).toBe(expected);
  });
  it('an invalid expression leaves the name and reports', () => {
    const p = buildPreview([file('a.txt')], opts({ find: '(', regex: true }), []);
    expect([p.rows[0].newName, p.findError, previewStatus(p)]).toEqual(['a.txt', true, 'Find regex error']);
  });
});

describe('preview', () => {
  it('[N]_[C:3] names a and b with their counters', () => {
    expect(names(['a.txt', 'b.txt'], { nameMask: '[N]_[C:3]' })).toEqual([['a_001.txt', null], ['b_002.txt', null]]);
  });
  it('an empty extension mask drops the extension and its dot', () => {
    expect(names(['a.txt'], { extMask: '' })).toEqual([['a', null]]);
  });
  it('two rows that become one name are both duplicates', () => {
    expect(names(['a.txt', 'b.txt'], { nameMask: 'x' })).toEqual([['x.txt', 'Duplicate in batch'], ['x.txt', 'Duplicate in batch']]);
  });
  it('collides with other items but not with its own old name', () => {
    expect(names(['A.txt', 'b.txt'], { caseConversion: 'lower' }, ['A.txt', 'b.txt', 'c.txt'])).toEqual([['a.txt', null], ['b.txt', null]]);
    expect(names(['b.txt'], { nameMask: 'c' }, ['b.txt', 'C.TXT'])).toEqual([['c.txt', 'Collides with existing item']]);
  });
  it('composes decomposed names', () => {
    expect(names(['e\u0301.txt'], {})).toEqual([['\u00e9.txt', null]]);
  });
  it.each([
    ['  ', '빈 이름'],
    ['a:b', '사용할 수 없는 문자 (< > : " / \\ | ? *)'],
    ['a\u0001', '제어 문자 포함'],
    ['com1.txt', 'Windows 예약어'],
    ['a.', '이름 끝의 점/공백'],
    ['ok', null],
  ])('validity of %j', (name, reason) => {
    expect(invalidReason(name)).toBe(reason);
  });
});

describe('counter fields', () => {
  it.each([
    [['', '', ''], [0, 1, 1]],
    [['x', '0', '12'], [0, 1, 8]],
    [['-3', '2', '0'], [-3, 2, 1]],
  ])('%j reads as %j', ([start, step, digits], [a, b, c]) => {
    expect(counterNumbers(start, step, digits)).toEqual({ counterStart: a, counterStep: b, counterDigits: c });
  });
});
