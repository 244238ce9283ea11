import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { listNav } from '../viewers/nav';
import { ListerBar } from './lister';
import { defaultSettings } from '../settings/settings';
import { LANG_RELOAD_MS, followChangedSettings } from './common';
import { showStartupError } from './startupError';
import { openViewerWindow, takeSiblings } from '../viewers/viewerWindow';
import { isOnSomeMonitor, onRememberWindowStateChanged, restoreWithin, stateToStore } from './winState';

/** Answers every shell call with `ok`, recording command and arguments. */
function recordShell() {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    calls.push({ cmd: decodeURIComponent(url.split('/').pop()!), args: JSON.parse(String(init.body)) });
    return new Response('{"ok":null}', { headers: { 'Content-Type': 'application/json' } });
  });
  return calls;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('start-up error block', () => {
  it('replaces an empty root and leaves a rendered one alone', () => {
    const root = document.createElement('div');
    expect(showStartupError(new Error('boom'), root)).toBe(true);
    const pre = root.querySelector('pre')!;
    expect(pre.textContent).toMatch(/^◧ 시작 중 오류가 발생했습니다 \/ Startup error:\n\nError: boom/);
    expect(pre.style.background).toMatch(/#1e1e26|rgb\(30, 30, 38\)/);
    expect(pre.style.wordBreak).toBe('break-all');
    expect(showStartupError('later', root)).toBe(false);
    expect(root.textContent).not.toContain('later');
  });
});

describe('window state', () => {
  const monitor = { position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } };
  it.each([
    [{ x: 100, y: 100, w: 800, h: 600 }, true],
    [{ x: 1920, y: 0, w: 800, h: 600 }, false],
    [{ x: -799, y: 10, w: 800, h: 600 }, true],
    [{ x: 3000, y: 3000, w: 10, h: 10 }, false],
  ])('%j on the monitor: %s', (rect, on) => expect(isOnSomeMonitor(rect, [monitor])).toBe(on));

  it('a maximised window keeps the last normal place and size', async () => {
    const current = vi.fn();
    await expect(stateToStore(true, { x: 5, y: 6, w: 700, h: 500, max: false }, current))
      .resolves.toEqual({ x: 5, y: 6, w: 700, h: 500, max: true });
    await expect(stateToStore(true, null, current)).resolves.toEqual({ x: 100, y: 100, w: 1320, h: 840, max: true });
    expect(current).not.toHaveBeenCalled();
  });

  it('a hung restore lets the start go on at the limit', async () => {
    vi.useFakeTimers();
    let done = false;
    void restoreWithin(1500, () => new Promise(() => {})).then(() => { done = true; });
    await vi.advanceTimersByTimeAsync(1499);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it('restores size, place and maximised state when remembered', async () => {
    localStorage.setItem('vq-settings', '{"rememberWindowState":true}');
    localStorage.setItem('vq-win-state', '{"x":9000,"y":0,"w":800,"h":600,"max":true}');
    const calls = recordShell();
    await restoreWithin(10_000);
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:window|set_size', 'plugin:window|available_monitors',
      'plugin:window|set_position', 'plugin:window|maximize']);
  });
});

describe('viewer windows', () => {
  it('hands siblings over only when the file is among more than one', async () => {
    const calls = recordShell();
    const list = [{ path: '/a/1.png', name: '1.png' }, { path: '/a/2.png', name: '2.png' }];
    const label = await openViewerWindow('/a/2.png', '2.png', '', list);
    await openViewerWindow('/a/x.txt', 'x.txt', 'X', list);
    await openViewerWindow('/a/1.png', '1.png', '', list.slice(0, 1));
    const [first, second, third] = calls.map((c) => c.args);
    expect(label).toMatch(/^viewerwin-\d+-\d+$/);
    expect(first).toMatchObject({ label, title: '2.png', width: 1000, height: 720, center: true,
      url: `viewerwin.html?path=%2Fa%2F2.png&name=2.png&sib=viewer-sib-${label}` });
    expect(JSON.parse(localStorage.getItem(`viewer-sib-${label}`)!)).toEqual({ list, index: 1 });
    expect(second.url).not.toContain('sib=');
    expect(second.title).toBe('X');
    expect(third.url).not.toContain('sib=');
    expect(first.label).not.toBe(second.label);
  });

  it('the new window removes the key even when its value is broken', () => {
    localStorage.setItem('viewer-sib-w', '{broken');
    expect(takeSiblings('viewer-sib-w')).toBeNull();
    expect(localStorage.getItem('viewer-sib-w')).toBeNull();
  });

  it('navigation clamps steps and syncs by path', () => {
    const list = ['a.png', 'b.txt', 'c.jpg'].map((n) => ({ path: `/d/${n}`, name: n }));
    const select = vi.fn();
    const show = vi.fn();
    const nav = listNav(list, 2, select, show)!;
    expect(nav).toMatchObject({ index: 2, total: 3, hasPrev: true, hasNext: false });
    expect(nav.images!.map((e) => e.name)).toEqual(['a.png', 'c.jpg']);
    nav.go(5);
    nav.go(-9);
    nav.sync('/d/b.txt', false);
    nav.sync('/d/none', true);
    expect(select.mock.calls).toEqual([[2], [0]]);
    expect(show.mock.calls).toEqual([[1]]);
    expect(listNav(list.slice(0, 1), 0, select)).toBeUndefined();
  });
});

describe('lister search bar', () => {
  function bar(search: (...a: unknown[]) => Promise<boolean>) {
    document.body.innerHTML = '<span id="pname">WLX</span><input id="q"><input id="case" type="checkbox">'
      + '<button id="prev"></button><button id="next"></button><span id="status"></span><div id="placeholder"></div>';
    const get = (id: string) => document.getElementById(id) as never;
    const el = { pname: get('pname'), q: get('q'), matchCase: get('case'), prev: get('prev'), next: get('next'),
      status: get('status'), placeholder: get('placeholder') };
    return { b: new ListerBar(el, search as never), el: el as unknown as Record<string, HTMLInputElement> };
  }

  it('searches with "first" only for a new query and reports misses', async () => {
    const search = vi.fn().mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    const { b, el } = bar(search);
    b.applySession({ name: 'Img', search: true });
    expect(el.pname.textContent).toBe('Img');
    expect(el.placeholder.hidden).toBe(true);
    el.q.value = 'abc';
    await b.find(false);
    await b.find(true);
    expect(search.mock.calls).toEqual([['abc', false, false, false, true], ['abc', false, false, true, false]]);
    expect(el.status.className).toBe('miss');
  });

  it('an error marks search unsupported from then on', async () => {
    const { b, el } = bar(vi.fn().mockRejectedValue('plug-in failed'));
    b.applySession({ search: true });
    el.q.value = 'x';
    await b.find(false);
    expect(el.status.textContent).toBe('plug-in failed');
    el.q.value = 'y';
    await b.find(false);
    expect(el.status.classList.contains('miss')).toBe(true);
    expect(el.pname.textContent).toBe('WLX');
  });
});

describe('settings the page follows', () => {
  it('a new language reloads the page; turning window memory off forgets the stored place', async () => {
    vi.useFakeTimers();
    const reload = vi.fn();
    localStorage.setItem('vq-win-state', '{"x":1,"y":2,"w":300,"h":200,"max":false}');
    followChangedSettings({ ...defaultSettings('en'), lang: 'en', rememberWindowState: false }, ['lang', 'rememberWindowState'], {
      reload, rememberWindowState: onRememberWindowStateChanged,
    });
    expect(localStorage.getItem('vq-win-state')).toBeNull();
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(LANG_RELOAD_MS);
    expect(reload).toHaveBeenCalledOnce();
  });

  it('other changes neither reload nor touch the window state', () => {
    vi.useFakeTimers();
    const reload = vi.fn();
    const remember = vi.fn(async () => {});
    followChangedSettings(defaultSettings('en'), ['showHidden'], { reload, rememberWindowState: remember });
    vi.runAllTimers();
    expect([reload.mock.calls.length, remember.mock.calls.length]).toEqual([0, 0]);
  });
});
