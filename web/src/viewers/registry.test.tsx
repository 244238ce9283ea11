import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { VIEWERS, hasViewer } from './registry';
import { ViewerShell } from './ViewerShell';

describe('viewer registry', () => {
  it('shows a kind through its lazily loaded viewer', async () => {
    render(<ViewerShell descriptor={{ kind: 'text', path: '/a/notes', name: 'notes', text: 'first line', truncated: false, binary: false }} onClose={() => undefined} />);
    expect((await screen.findByText('first line', {}, { timeout: 15_000 })).className).toBe('viewer-text');
  }, 20_000);

  it('a kind without a viewer shows the loading state and a note naming the kind', () => {
    // Every kind has its view in this build: take one out to see what a build without it shows.
    const built = VIEWERS.canvas;
    delete VIEWERS.canvas;
    try {
      expect(hasViewer('canvas')).toBe(false);
      const { container } = render(<ViewerShell descriptor={{ kind: 'canvas', path: '/a', name: 'a' }} onClose={() => undefined} />);
      const pending = container.querySelector('.viewer-body [data-testid="viewer-pending"]')!;
      expect(pending.textContent).toBe('Loading…The view for this kind (canvas) is not available yet');
    } finally {
      VIEWERS.canvas = built;
    }
    expect(hasViewer('canvas')).toBe(true);
  });

  it('a viewer, once loaded, renders at once', async () => {
    await VIEWERS.text!.preload();
    render(<ViewerShell descriptor={{ kind: 'text', path: '/b', name: 'b', text: 'now', truncated: false, binary: false }} onClose={() => undefined} />);
    expect(screen.getByText('now').className).toBe('viewer-text');
  });
});
