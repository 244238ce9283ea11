import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings } from '../settings/settings';
import { readViewerWindowQuery, ViewerWindow } from './viewerWindowPage';

afterEach(() => vi.unstubAllGlobals());

describe('stand-alone viewer window', () => {
  it('reads the file from the query, and siblings from the handed-over key', () => {
    expect(readViewerWindowQuery('?path=%2Fa%2Fb.md&name=b.md')).toEqual({ list: [{ path: '/a/b.md', name: 'b.md' }], index: 0 });
    localStorage.setItem('viewer-sib-w1', JSON.stringify({ list: [{ path: '/1', name: '1' }, { path: '/2', name: '2' }], index: 1 }));
    expect(readViewerWindowQuery('?path=%2F2&name=2&sib=viewer-sib-w1').index).toBe(1);
    expect(localStorage.getItem('viewer-sib-w1')).toBeNull();
    expect(readViewerWindowQuery('')).toEqual({ list: [{ path: '', name: '' }], index: 0 });
  });

  it('shows the loading note, then the kind and name, and the title', async () => {
    const start = { list: [{ path: '/w/page.html', name: 'page.html' }, { path: '/w/x', name: 'x' }], index: 0 };
    render(<ViewerWindow start={start} settings={defaultSettings('ko')} />);
    expect((await screen.findByTestId('viewer')).dataset.kind).toBe('html');
    expect(screen.getByTestId('viewer-name').textContent).toBe('page.html');
    expect(screen.getByTestId('viewer-pos').textContent).toBe('1 / 2');
    expect(document.title).toBe('page.html');
    // The page's view has loaded before the test ends (its code arrives after the shell).
    await screen.findByTestId('html-view', {}, { timeout: 15_000 });
  }, 20_000);

  it('shows the back end error in place of the viewer', async () => {
    vi.stubGlobal('fetch', async () => new Response('{"err":"파일 없음"}', { headers: { 'Content-Type': 'application/json' } }));
    await act(async () => {
      render(<ViewerWindow start={{ list: [{ path: '/none', name: 'none' }], index: 0 }} settings={defaultSettings('ko')} />);
    });
    expect((await screen.findByTestId('viewer-error')).textContent).toBe('파일 없음');
  });
});
