import { describe, expect, it } from 'vitest';
import { formOf, inForm, withLineEndings } from './textForm';

const read = (bom: string, eol: string) => ({ text: '', truncated: false, binary: false, bom, eol });

describe('the form a text is saved in', () => {
  it.each([
    ['no mark, crlf', read('', 'crlf'), 'euc-kr', { encoding: 'euc-kr', bom: false, eol: '\r\n' }],
    ['a mark picks the encoding', read('utf-16be', 'cr'), 'utf-8', { encoding: 'utf-16be', bom: true, eol: '\r' }],
    ['no line break reads as lf', read('', ''), 'utf-8', { encoding: 'utf-8', bom: false, eol: '\n' }],
  ])('%s', (_, r, chosen, form) => {
    expect(formOf(r, chosen)).toEqual(form);
  });

  it.each([
    ['\n', 'a\r\nb\rc\n', 'a\nb\nc\n'],
    ['\r\n', 'a\nb\r\nc\r', 'a\r\nb\r\nc\r\n'],
    ['\r', 'a\nb\r\n', 'a\rb\r'],
  ] as const)('every break becomes %j', (eol, text, out) => {
    expect(withLineEndings(text, eol)).toBe(out);
  });

  it('puts the mark first only when the file had one', () => {
    expect(inForm('a\nb', { encoding: 'utf-8', bom: true, eol: '\r\n' })).toBe('\uFEFFa\r\nb');
    expect(inForm('a\nb', { encoding: 'utf-8', bom: false, eol: '\n' })).toBe('a\nb');
  });
});
