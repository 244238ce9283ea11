import { describe, expect, it } from 'vitest';
import { cleanName, pastedExtension, pictureLink, proposedName } from './pictures';
import { createSlugger, renderMarkdown } from './render';
import { editorPictureUrl, joinRelative, renderedTarget } from './targets';

const file = (p: string) => `/__bm/file?path=${encodeURIComponent(p)}`;

describe('Markdown targets', () => {
  it.each([
    // [target, folder, editor URL, rendered target]
    ['images/a b.png', 'C:\\notes', file('C:\\notes\\images\\a b.png'), file('C:\\notes\\images\\a b.png')],
    ['images/a%20b.png', '/home/u/notes', file('/home/u/notes/images/a b.png'), file('/home/u/notes/images/a b.png')],
    ['./x.png', '/n', file('/n/x.png'), file('/n/x.png')],
    ['../../../up.png', '/a/b', file('/a/up.png'), file('/a/up.png')],
    ['D:/pics/p.png', '/n', file('D:\\pics\\p.png'), file('D:\\pics\\p.png')],
    ['/abs/p.png', '/n', file('/abs/p.png'), file('/abs/p.png')],
    ['https://example.com/p.png', '/n', 'https://example.com/p.png', 'https://example.com/p.png'],
    ['data:image/png;base64,AA', '/n', 'data:image/png;base64,AA', 'data:image/png;base64,AA'],
  ])('%s in %s', (target, folder, inEditor, rendered) => {
    expect(editorPictureUrl(target, folder)).toBe(inEditor);
    expect(renderedTarget(target, folder)).toBe(rendered);
  });

  it('in-page, protocol-relative and scheme targets stay; nothing is resolved without a folder', () => {
    for (const t of ['#intro', '//host/x', 'mailto:a@b.c', '']) expect(renderedTarget(t, '/n')).toBe(t);
    expect(renderedTarget('a.png', null)).toBe('a.png');
    expect(editorPictureUrl('a.png', null)).toBeNull();
    expect(editorPictureUrl('<a b.png>', '/n')).toBe(file('/n/a b.png'));
  });

  it('joins on network paths and never above the first segment', () => {
    expect(joinRelative('\\\\srv\\share\\d', '..\\..\\..\\x')).toBe('\\\\srv\\x');
    expect(joinRelative('/', 'x/./y')).toBe('/x/y');
  });
});

describe('rendering', () => {
  it('numbers repeated heading ids and strips punctuation', () => {
    const slug = createSlugger();
    expect(['Intro', 'Intro', 'Intro', 'Intro-1', 'What’s new? (v2)', '  Spaced  out '].map(slug))
      .toEqual(['intro', 'intro-1', 'intro-2', 'intro-1-1', 'whats-new-v2', 'spaced--out']);
  });

  it('renders headings with ids, local pictures as file URLs, web links unchanged, and nothing that runs', async () => {
    const html = await renderMarkdown([
      '# Intro', '## Intro', '![pic](<images/a b#1.png>)', '[web](https://example.com/x)', '[in](#intro)',
      '<img src="x" onerror="alert(1)"><script>alert(2)</script>', '- [x] done', '- [ ] open',
    ].join('\n\n'), '/home/u');
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(Array.from(doc.querySelectorAll('h1, h2')).map((h) => h.id)).toEqual(['intro', 'intro-1']);
    expect(doc.querySelector('img[alt="pic"]')!.getAttribute('src')).toBe(file('/home/u/images/a b#1.png'));
    expect(doc.querySelector('a[href="https://example.com/x"]')).not.toBeNull();
    expect(doc.querySelector('a[href="#intro"]')).not.toBeNull();
    expect(html).not.toMatch(/onerror|<script/);
    expect(Array.from(doc.querySelectorAll('input[type="checkbox"]')).map((i) => (i as HTMLInputElement).checked)).toEqual([true, false]);
  });
});

describe('pasted pictures', () => {
  it('proposes the first selected line, cleaned, else a dated name', () => {
    expect(proposedName('Chapter 1: Intro\nmore', new Date())).toBe('Chapter 1 Intro');
    expect(proposedName('  ', new Date(2024, 4, 1, 13, 7, 9))).toBe('Pasted image 2024-05-01 13-07-09');
    expect(cleanName('a/b\\c*?"<>|[x](y)#z\tq')).toBe('a b c x y z q');
    expect(cleanName('x'.repeat(100))).toHaveLength(80);
  });

  it('keeps svg and gif, takes the setting for the others, and escapes the link target', () => {
    expect(['image/png', 'image/jpeg', 'image/gif', 'image/svg+xml', 'image/x-icon'].map((m) => pastedExtension(m, 'webp')))
      .toEqual(['webp', 'webp', 'gif', 'svg', 'webp']);
    expect(pictureLink('My pic', 'My pic 100%.png')).toBe('![My pic](My%20pic%20100%25.png)');
  });
});
