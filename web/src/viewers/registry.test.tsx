import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { VIEWERS } from './registry';
import { ViewerShell } from './ViewerShell';

describe('viewer registry', () => {
  it('shows a kind through its lazily loaded viewer', async () => {
    render(<ViewerShell descriptor={{ kind: 'text', path: '/a/notes', name: 'notes', text: 'first line', truncated: false, binary: false }} onClose={() => undefined} />);
    expect((await screen.findByText('first line', {}, { timeout: 15_000 })).className).toBe('viewer-text');
  }, 20_000);

  it('a viewer, once loaded, renders at once', async () => {
    await VIEWERS.text!.preload();
    render(<ViewerShell descriptor={{ kind: 'text', path: '/b', name: 'b', text: 'now', truncated: false, binary: false }} onClose={() => undefined} />);
    expect(screen.getByText('now').className).toBe('viewer-text');
  });
});
