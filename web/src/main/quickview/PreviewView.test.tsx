import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

// Views whose code arrives when the test says so.
const arrivals = vi.hoisted(() => new Map<string, () => void>());
vi.mock('../../viewers/registry', () => {
  const view = (kind: string) => {
    let loaded = false;
    const View = () => <div data-testid={`view-${kind}`} />;
    View.loaded = () => loaded;
    View.preload = () => new Promise<void>((done) => arrivals.set(kind, () => ((loaded = true), done())));
    return View;
  };
  const VIEWERS = { model: view('model'), psd: view('psd'), pur: view('pur') };
  return {
    VIEWERS,
    ViewerBody: ({ descriptor }: { descriptor: { kind: 'model' | 'psd' | 'pur' } }) => VIEWERS[descriptor.kind](),
    bodyLayout: () => 'flush',
  };
});

const { PreviewView } = await import('./PreviewView');

describe('a view in the quick preview', () => {
  it.each([
    [{ kind: 'model', path: '/d/cube.obj', name: 'cube.obj', ext: 'obj' }, 'Loading 3D…'],
    [{ kind: 'psd', path: '/d/art.psd', name: 'art.psd' }, 'Loading…'],
    [{ kind: 'pur', path: '/d/page.pur', name: 'page.pur' }, 'Loading…'],
  ] as const)('%j says %s until its code arrives, then mounts the view filling the pane', async (descriptor, note) => {
    const { container } = render(<PreviewView descriptor={descriptor} />);
    expect(container.querySelector('[data-testid="qv-view-loading"]')?.textContent).toBe(note);
    expect(container.querySelector(`[data-testid="view-${descriptor.kind}"]`)).toBeNull();
    await act(async () => arrivals.get(descriptor.kind)!());
    expect(container.querySelector(`[data-testid="view-${descriptor.kind}"]`)).not.toBeNull();
    expect(container.querySelector('.qv-view')?.className).toBe('qv-view viewer-body flush');
  });
});
