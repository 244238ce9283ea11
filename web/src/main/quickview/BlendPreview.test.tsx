import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const backend = vi.hoisted(() => ({
  blendThumb: vi.fn(async (): Promise<string | null> => '/cache/b1.png'),
  blenderFound: vi.fn(async (): Promise<boolean> => false),
}));
vi.mock('../../api', () => ({ api: backend, fileUrl: (p: string) => `file:${p}` }));
vi.mock('./PreviewView', () => ({
  PreviewView: ({ descriptor }: { descriptor: { kind: string; ext: string } }) => <div data-testid="view" data-kind={`${descriptor.kind}/${descriptor.ext}`} />,
}));

const { BlendPreview } = await import('./BlendPreview');

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe('a Blender file in the quick preview', () => {
  it('shows the stored picture and, without Blender, says how to get one', async () => {
    const { container } = render(<BlendPreview path="/d/room.blend" name="room.blend" />);
    await act(async () => undefined);
    expect(container.querySelector('[data-testid="qv-blend-picture"]')?.getAttribute('src')).toBe('file:/cache/b1.png');
    expect(container.querySelector('[data-testid="qv-blend-missing"]')?.textContent).toContain("Blender wasn't found");
    expect(container.querySelector('[data-testid="view"]')).toBeNull();
  });

  it('with Blender found, the 3D view replaces the picture half a second later', async () => {
    vi.useFakeTimers();
    backend.blenderFound.mockResolvedValueOnce(true);
    backend.blendThumb.mockResolvedValueOnce(null);
    const { container } = render(<BlendPreview path="/d/room.blend" name="room.blend" />);
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(container.textContent).toContain('No preview image saved in this file');
    expect(container.querySelector('[data-testid="view"]')).toBeNull();
    await act(async () => vi.advanceTimersByTimeAsync(500));
    expect(container.querySelector('[data-testid="view"]')?.getAttribute('data-kind')).toBe('model/blend');
  });
});
