import { describe, expect, it } from 'vitest';
import { hexDigits, plainColour } from './plainColour';

describe('colours from files', () => {
  it.each([
    ['#fff', '#fff'], ['#FF000080', '#FF000080'], ['red', 'red'], ['transparent', 'transparent'],
    ['rgb(1, 2, 3)', 'rgb(1, 2, 3)'], ['rgba(1,2,3,0.5)', 'rgba(1,2,3,0.5)'], ['hsl(120deg 50% 50% / 0.3)', 'hsl(120deg 50% 50% / 0.3)'],
    [' #abcdef ', '#abcdef'],
  ])('%s is a colour', (given, kept) => expect(plainColour(given)).toBe(kept));

  it.each([
    ['#FFFFFF url(http://127.0.0.1/x)'], ['url(http://h/x)'], ['red;background:url(x)'], ['rgb(1,2,3) url(x)'],
    ['rgb(url(x))'], ['image-set("x" 1x)'], ['var(--accent)'], ['#ggg'], [''], [42], [undefined], ['red blue'],
  ])('%s is refused', (given) => expect(plainColour(given)).toBeUndefined());

  it('hex digits of an OOXML colour', () => {
    expect(hexDigits('00FF88')).toBe('00FF88');
    expect(hexDigits('FFFFFF url(http://h/x)')).toBeUndefined();
    expect(hexDigits(null)).toBeUndefined();
  });
});
