import { describe, expect, it } from 'vitest';
import { cdLine, draggedHeight, fishQuote, followedFolder, posixQuote, toggleDock, DOCK_CLOSED } from './shellText';

describe('typing a change of folder', () => {
  it.each([
    ['/home/u/plain', `cd -- '/home/u/plain'\r`],
    [`/tmp/it's "x"`, `cd -- '/tmp/it'\\''s "x"'\r`],
    ['/tmp/$(rm -rf ~) `x` \\ *', `cd -- '/tmp/$(rm -rf ~) \`x\` \\ *'\r`],
    ['/tmp/-n', `cd -- '/tmp/-n'\r`],
    ['/tmp/한글 폴더', `cd -- '/tmp/한글 폴더'\r`],
  ])('%s', (folder, line) => {
    expect(cdLine(folder, 'bash')).toBe(line);
  });

  it.each([
    ['a newline', '/tmp/a\nrm -rf ~'],
    ['a carriage return', '/tmp/a\rb'],
    ['an escape', '/tmp/\u001b[31m'],
    ['Ctrl+C', '/tmp/\u0003'],
    ['DEL', '/tmp/\u007f'],
    ['a C1 control', '/tmp/\u009b31m'],
    ['a byte that is not UTF-8', '/tmp/caf\u{10FFE9}'],
    ['nothing', ''],
  ])('types nothing for a folder with %s', (_, folder) => {
    expect(cdLine(folder, 'bash')).toBeNull();
    expect(cdLine(folder, 'fish')).toBeNull();
  });

  it('quotes for fish, where a backslash escapes inside single quotes; other shells get nothing', () => {
    expect(fishQuote(String.raw`a\'b`)).toBe(String.raw`'a\\\'b'`);
    expect(cdLine(String.raw`/t/\'; x #`, 'fish')).toBe(String.raw`cd -- '/t/\\\'; x #'` + '\r');
    expect(cdLine('/t/plain', 'zsh')).toBe(`cd -- '/t/plain'\r`);
    expect(cdLine('/t/plain', 'csh')).toBeNull();
    expect(cdLine('/t/plain', '')).toBeNull();
  });

  it('quotes so that a POSIX shell reads the word back unchanged', () => {
    expect(posixQuote("''")).toBe(`''\\'''\\'''`);
  });
});

describe('the pane in the window', () => {
  it('follows folders of the disk and keeps the last one elsewhere', () => {
    expect(followedFolder('/a', '/b', true)).toBe('/b');
    expect(followedFolder('/a', '::recent', false)).toBe('/a');
    expect(followedFolder('/a', '', true)).toBe('/a');
  });

  it('mounts on first showing and stays mounted while hidden', () => {
    const shown = toggleDock(DOCK_CLOSED);
    expect(shown).toEqual({ mounted: true, shown: true });
    expect(toggleDock(shown)).toEqual({ mounted: true, shown: false });
  });

  it('drags the height upwards within 120 … 800', () => {
    expect(draggedHeight(240, 500, 400)).toBe(340);
    expect(draggedHeight(240, 500, 900)).toBe(120);
    expect(draggedHeight(240, 500, -900)).toBe(800);
  });
});
