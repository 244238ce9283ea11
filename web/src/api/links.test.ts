import { afterEach, describe, expect, it, vi } from 'vitest';
import { installLinkHandler, linkTarget } from './links';

const ORIGIN = 'http://127.0.0.1:5000';

describe('link targets', () => {
  it.each<[string, string | null]>([
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['mailto:a@b.c', 'mailto:a@b.c'],
    ['FTP://host/x', 'ftp://host/x'],
    ['file:///C:/Users/a%20b.txt', 'C:\\Users\\a b.txt'],
    ['bmfile://localhost/D:/x/y.png', 'D:\\x\\y.png'],
    ['file:///home/u/a%20b.txt', '/home/u/a b.txt'],
    [`${ORIGIN}/__bm/file?path=%2Fhome%2Fu%2Fr.md`, '/home/u/r.md'],
    ['file:///bad%zz', null],
    ['data:text/html,x', null],
    ['brindlemoss://project/x', null],
  ])('%s → %s', (href, target) => expect(linkTarget(href, ORIGIN)).toBe(target));
});

describe('link handler', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('hands web links to open_path and keeps in-page links for the page', async () => {
    const sent: string[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      sent.push(`${url} ${init.body}`);
      return new Response(JSON.stringify({ err: 'Command open_path not found' }), {
        headers: { 'Content-Type': 'application/json' },
      });
    });
    installLinkHandler();
    document.body.innerHTML = '<a id="w" href="https://example.org/"><b>x</b></a><a id="h" href="#top">t</a>'
      + '<a id="j" href="JavaScript:void 0">j</a>';
    const click = (id: string) => {
      const ev = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
      (document.getElementById(id)!.firstChild as Node).dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    expect(click('w')).toBe(true);
    expect(click('h')).toBe(false);
    expect(click('j')).toBe(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(sent).toEqual(['/__bm/invoke/open_path {"path":"https://example.org/"}']);
  });
});

describe('link handler in drawings and views', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('handles SVG anchors, image-map areas and links inside a shadow root: none navigates the page', async () => {
    const sent: string[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      sent.push(`${url} ${init.body}`);
      return new Response(JSON.stringify({ ok: null }), { headers: { 'Content-Type': 'application/json' } });
    });
    installLinkHandler();
    document.body.innerHTML = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">'
      + '<a id="s" xlink:href="https://example.org/s"><text>s</text></a><a id="s2" href="https://example.org/s2"><rect/></a></svg>'
      + '<map name="m"><area id="r" href="https://example.org/r" shape="rect" coords="0,0,1,1"></map><div id="host"></div>';
    const host = document.getElementById('host')!.attachShadow({ mode: 'open' });
    host.innerHTML = '<a id="d" href="https://example.org/d"><span>d</span></a>';
    const click = (el: Element) => {
      const ev = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0 });
      el.dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    expect(click(document.querySelector('#s text')!)).toBe(true);
    expect(click(document.querySelector('#s2 rect')!)).toBe(true);
    expect(click(document.getElementById('r')!)).toBe(true);
    expect(click(host.querySelector('span')!)).toBe(true);
    await new Promise((r) => setTimeout(r, 0));
    expect(sent.map((s) => s.split(' ')[1])).toEqual(['s', 's2', 'r', 'd'].map((n) => `{"path":"https://example.org/${n}"}`));
  });
});
