import { render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Thumb } from '../caches/thumbs';
import type { Row } from '../main/types';
import { TilePicture } from './TilePicture';

const row: Row = {
  name: 'big.jpg', path: '/pics/big.jpg', isDir: false, size: 5_000_000, modified: 7, ext: 'jpg', hidden: false, readonly: false,
};

describe('tile picture', () => {
  it('shows the cached thumbnail once the back end answers, with the picture size', async () => {
    let resolve!: (t: Thumb) => void;
    const get = vi.fn(() => new Promise<Thumb>((r) => (resolve = r)));
    const { container } = render(<TilePicture row={row} cache={{ get }} />);
    expect(container.querySelector('img')).toBeNull();
    resolve({ src: 'bmfile://localhost/cache/thumbs/i1.jpg', w: 6000, h: 4000 });
    await waitFor(() => expect(container.querySelector('img')?.getAttribute('src')).toBe('bmfile://localhost/cache/thumbs/i1.jpg'));
    expect(container.querySelector('.tile-dim')?.textContent).toBe('6000×4000');
    expect(get).toHaveBeenCalledWith('/pics/big.jpg', 'jpg', 5_000_000, 7);
  });

  it('a known answer shows at once; a direct picture has no size until it loads', () => {
    const get = vi.fn(() => ({ src: 'bmfile://localhost/pics/big.jpg', w: null, h: null }));
    const { container } = render(<TilePicture row={row} cache={{ get }} />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe('bmfile://localhost/pics/big.jpg');
    expect(container.querySelector('.tile-dim')).toBeNull();
  });

  it('a file without a picture shows its fallback', () => {
    const get = vi.fn(() => ({ src: null, w: null, h: null }));
    const { container } = render(<TilePicture row={row} cache={{ get }} fallback={<span className="ico">icon</span>} />);
    expect(container.querySelector('img')).toBeNull();
    expect(container.querySelector('.ico')?.textContent).toBe('icon');
  });
});
