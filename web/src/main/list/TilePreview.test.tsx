import { render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Row } from '../types';
import { TilePreview } from './TilePreview';

const row: Row = {
  name: 'house.skp', path: '/models/house.skp', isDir: false, size: 90_000, modified: 7, ext: 'skp', hidden: false, readonly: false,
};
const icon = <span className="ico">🧊</span>;

describe('tile preview', () => {
  it('keeps the icon until the stored preview is known, then shows it', async () => {
    let resolve!: (src: string | null) => void;
    const get = vi.fn(() => new Promise<string | null>((r) => (resolve = r)));
    const { container } = render(<TilePreview row={row} icon={icon} cache={{ get }} />);
    expect(container.querySelector('.ico')).not.toBeNull();
    resolve('bmfile://localhost/cache/thumbs/s1.png');
    await waitFor(() => expect(container.querySelector('img')?.getAttribute('src')).toBe('bmfile://localhost/cache/thumbs/s1.png'));
    expect(container.querySelector('.ico')).toBeNull();
    expect(get).toHaveBeenCalledWith('/models/house.skp', 'skp', 90_000, 7);
  });

  it('a file without a preview keeps its icon', () => {
    const get = vi.fn(() => null);
    const { container } = render(<TilePreview row={row} icon={icon} cache={{ get }} />);
    expect(container.querySelector('img')).toBeNull();
    expect(container.querySelector('.ico')).not.toBeNull();
  });
});
