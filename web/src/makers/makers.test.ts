import { afterEach, describe, expect, it, vi } from 'vitest';

const backend = vi.hoisted(() => ({
  skpThumb: vi.fn(async (path: string): Promise<string | null> => (path.includes('kept') ? '/cache/thumbs/s1.png' : null)),
  blendThumb: vi.fn(async (): Promise<string | null> => null),
  psdThumb: vi.fn(async (path: string) => (path.includes('kept') ? { src: '/cache/thumbs/p1.png', w: 300, h: 260 } : null)),
  thumbFind: vi.fn(async (): Promise<unknown> => null),
  thumbPut: vi.fn(async () => '/cache/thumbs/x.png'),
  readTextPreview: vi.fn(async () => ({ text: 'const a = "x"; // note\nlet b = 2;', truncated: false, binary: false })),
}));
vi.mock('../api/api', () => ({ api: backend }));

const { KeyedMemo, Slots } = await import('./memo');
const { renderModelThumb } = await import('./model');
const { renderPsdThumb, psdThumbPixelWidth, psdWantsFull } = await import('./psd');
const { csvTableHtml, textTile } = await import('../tiles/textTileHtml');
const { codeThumbHtml } = await import('./code');
const { clearAllCaches } = await import('../caches/registry');

afterEach(() => {
  clearAllCaches();
  vi.clearAllMocks();
});

describe('remembered answers', () => {
  it('joins work running for the same key, remembers failures, drops the oldest past its limit', async () => {
    const memo = new KeyedMemo<number | null>(2);
    let runs = 0;
    const work = () => new Promise<number>((done) => setTimeout(() => done(++runs), 5));
    const [a, b] = await Promise.all([memo.get('a', work, null), memo.get('a', work, null)]);
    expect([a, b, runs]).toEqual([1, 1, 1]);
    expect(await memo.get('bad', () => Promise.reject(new Error('x')), null)).toBeNull();
    expect(memo.has('bad')).toBe(true);
    await memo.get('c', work, null);
    expect(memo.has('a')).toBe(false);
    await expect(memo.get('thrown', () => Promise.reject(new Error('kept out')))).rejects.toThrow('kept out');
    expect(memo.has('thrown')).toBe(false);
  });

  it('runs at most the given number of pieces of work at once, in order', async () => {
    const slots = new Slots(2);
    let running = 0;
    let most = 0;
    const order: number[] = [];
    await Promise.all([1, 2, 3, 4, 5].map((n) => slots.run(async () => {
      running++;
      most = Math.max(most, running);
      order.push(n);
      await new Promise((r) => setTimeout(r, 3));
      running--;
    })));
    expect(most).toBe(2);
    expect(order).toEqual([1, 2, 3, 4, 5]);
  });
});

describe('thumbnail makers', () => {
  it('a SketchUp tile shows the preview the file keeps, asked once per key', async () => {
    expect(await renderModelThumb('/m/kept.skp', 'skp', '/m/kept.skp:1', 10)).toBe(`/__bm/file?path=${encodeURIComponent('/cache/thumbs/s1.png')}`);
    await renderModelThumb('/m/kept.skp', 'skp', '/m/kept.skp:1', 10);
    expect(backend.skpThumb).toHaveBeenCalledTimes(1);
  });

  it('a Blender file without a stored preview gives nothing and is never rendered here', async () => {
    expect(await renderModelThumb('/m/a.blend', 'blend', '/m/a.blend:1', 10)).toBeNull();
    expect(backend.thumbFind).not.toHaveBeenCalled();
  });

  it('a model over 40 MiB is skipped unless SketchUp or Blender', async () => {
    expect(await renderModelThumb('/m/big.stl', 'stl', '/m/big.stl:1', 41 * 1024 * 1024)).toBeNull();
    expect(backend.thumbFind).toHaveBeenCalledWith('mdl:/m/big.stl:1');
  });

  it('a paint tile shows the stored preview with the document size; a CLIP file without one gives nothing', async () => {
    expect(await renderPsdThumb('/p/kept.clip', '/p/kept.clip:3', 3, 1000)).toMatchObject({ label: '300×260', w: 300 });
    expect(await renderPsdThumb('/p/bare.clip', '/p/bare.clip:3', 3, 1000)).toBeNull();
    expect(backend.thumbFind).not.toHaveBeenCalled();
  });

  it('a PSD of 200 MiB without a preview is not rendered in the page', async () => {
    expect(await renderPsdThumb('/p/huge.psd', '/p/huge.psd:1', 1, 200 * 1024 * 1024)).toBeNull();
    expect(backend.thumbFind).toHaveBeenCalledWith('psd:/p/huge.psd:1');
  });
});

describe('text tiles', () => {
  it('a CSV line with a quoted cell holding a comma keeps the comma inside one cell', () => {
    const html = csvTableHtml('name,note\n"Kim, J","say ""hi"""\n\n<b>,x\n', ',');
    expect(html).toBe('<table><thead><tr><th>name</th><th>note</th></tr></thead><tbody>' +
      '<tr><td>Kim, J</td><td>say &#34;hi&#34;</td></tr><tr><td>&#60;b&#62;</td><td>x</td></tr></tbody></table>');
  });

  it('keeps at most 8 cells a row and 20 lines', () => {
    const text = Array.from({ length: 30 }, (_, i) => Array.from({ length: 12 }, (_, c) => `${i}.${c}`).join(',')).join('\n');
    const html = csvTableHtml(text, ',');
    expect(html.match(/<tr>/g)).toHaveLength(20);
    expect(html).not.toContain('0.8');
  });

  it('highlights code with a class per token kind, and escapes text of no known language', async () => {
    const html = await codeThumbHtml('const a = "<x>";\nb', 'js');
    expect(html).toContain('<span class="tok-keyword">const</span>');
    expect(html).toContain('&#60;x&#62;');
    expect(html).toContain('<br>');
    expect(await codeThumbHtml('<a>\nb', 'zzz')).toBe('&#60;a&#62;<br>b');
  });

  it('reads a file once per key; binary content gives nothing', async () => {
    expect(await textTile('code', '/c/a.js', 'js', '/c/a.js:1')).toContain('tok-keyword');
    await textTile('code', '/c/a.js', 'js', '/c/a.js:1');
    expect(backend.readTextPreview).toHaveBeenCalledTimes(1);
    expect(backend.readTextPreview).toHaveBeenCalledWith('/c/a.js', 2048);
    backend.readTextPreview.mockResolvedValueOnce({ text: '\0\0', truncated: false, binary: true });
    expect(await textTile('text', '/c/b.bin', 'txt', '/c/b.bin:1')).toBeNull();
  });

  it('renders Markdown as the previews do: a local picture points at the file beside the document', async () => {
    backend.readTextPreview.mockResolvedValueOnce({ text: '# Notes\n\n![a photo](pics/p.png)\n', truncated: false, binary: false });
    const html = await textTile('markdown', '/d/notes.md', 'md', '/d/notes.md:1');
    expect(html).toContain('<h1 id="notes">Notes</h1>');
    expect(html).toContain(`src="/__bm/file?path=${encodeURIComponent('/d/pics/p.png')}"`);
    expect(backend.readTextPreview).toHaveBeenCalledWith('/d/notes.md', 16_384);
  });

  it('renders Markdown through the page sanitiser', async () => {
    backend.readTextPreview.mockResolvedValueOnce({ text: '# Title\n\n<img src=x onerror="alert(1)">', truncated: false, binary: false });
    const html = await textTile('markdown', '/d/a.md', 'md', '/d/a.md:1');
    expect(html).toContain('<h1');
    expect(html).not.toContain('onerror');
  });
});

describe('the paint tile\'s full view', () => {
  it.each([
    ['a wide document, tile 600 px', { w: 4000, h: 3000 }, 0, 600, true],
    ['a wide document, tile 580 px', { w: 4000, h: 3000 }, 0, 580, false],
    // A tall document's thumbnail is 256 px wide: past 294 px the full view is sharper.
    ['a tall document, tile 400 px', { w: 4000, h: 8000 }, 0, 400, true],
    ['a stored preview 160 px wide, tile 200 px', { w: 4000, h: 3000 }, 160, 200, true],
    ['a small document shown at its size', { w: 300, h: 200 }, 0, 300, false],
  ])('%s', (_name, doc, loaded, shown, full) => {
    expect(psdWantsFull(shown, psdThumbPixelWidth(doc, loaded))).toBe(full);
  });
});
