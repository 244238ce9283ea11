import { describe, expect, it } from 'vitest';
import { classifyLine, historyStep, navigationTarget } from './commandLine';

describe('command line', () => {
  it.each([
    ['  ', null],
    ['cd', { kind: 'navigate', target: '.' }],
    ['CD  ../x ', { kind: 'navigate', target: '../x' }],
    ['..', { kind: 'navigate', target: '..' }],
    ['./a', { kind: 'navigate', target: './a' }],
    ['/etc', { kind: 'navigate', target: '/etc' }],
    ['C:', { kind: 'navigate', target: 'C:' }],
    ['\\\\srv\\share', { kind: 'navigate', target: '\\\\srv\\share' }],
    ['..foo', { kind: 'command', line: '..foo' }],
    ['cdrom', { kind: 'command', line: 'cdrom' }],
    ['make test', { kind: 'command', line: 'make test' }],
  ])('%j', (text, expected) => {
    expect(classifyLine(text)).toEqual(expected);
  });

  it.each([
    ['/a/b/c', '..', '/a/b'],
    ['/a', '../../..', '/'],
    ['/a/b', '"sub dir/./x"', '/a/b/sub dir/x'],
    ['/a/b', '.', '/a/b'],
    ['/a/b', '/x//y/', '/x/y'],
    ['C:\\a\\b', '..', 'C:\\a'],
    ['C:\\a', '../../..', 'C:\\'],
    ['C:\\a', 'd:', 'd:\\'],
    ['C:\\a', '\\\\srv\\share\\x\\..\\..', '\\\\srv\\share\\'],
  ])('from %s, %s goes to %s', (cwd, typed, expected) => {
    expect(navigationTarget(cwd, typed)).toBe(expected);
  });

  it('walks the history newest first and clears below the newest', () => {
    const h = ['c', 'b', 'a'];
    let at = -1;
    const seen: string[] = [];
    for (const dir of ['older', 'older', 'older', 'older', 'newer', 'newer', 'newer'] as const) {
      const s = historyStep(h, at, dir);
      at = s.at;
      seen.push(s.text);
    }
    expect(seen).toEqual(['c', 'b', 'a', 'a', 'b', 'c', '']);
  });
});
