// The appearance pages store and apply every edit at once.
import { act, fireEvent, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AppearancePage } from './AppearancePage';

vi.mock('../../shell', () => import('./testShell'));

beforeEach(() => localStorage.clear());

const stored = () => JSON.parse(localStorage.getItem('vq-theme') ?? '{}');

describe('appearance pages', () => {
  it('the first accent swatch stores an empty accent, so the theme shows its own', async () => {
    const view = render(<AppearancePage view="theme" toast={vi.fn()} />);
    const swatches = view.container.querySelectorAll('.set-swatch');
    await act(async () => void fireEvent.click(swatches[2]));
    expect(stored().accent).toBe('#ffd166');
    expect(document.documentElement.style.getPropertyValue('--accent')).toBe('#ffd166');
    await act(async () => void fireEvent.click(swatches[0]));
    expect(stored().accent).toBe('');
  });

  it('reset adjustments keeps the themes list and says so', async () => {
    localStorage.setItem('vq-theme', JSON.stringify({ snippet: 'p{}', themes: [{ id: 'x', name: 'X', css: '' }], activeTheme: 'x', bgEffect: 'snow' }));
    const toast = vi.fn();
    const view = render(<AppearancePage view="theme" toast={toast} />);
    await act(async () => void fireEvent.click(view.container.querySelector('.set-reset-theme')!));
    expect(stored()).toMatchObject({ snippet: '', activeTheme: null, bgEffect: 'none', themes: [{ id: 'x', name: 'X', css: '' }] });
    expect(toast).toHaveBeenCalledWith('Theme adjustments reset', 'ok');
  });

  it('the background-effect view holds the effect alone and shows its sliders once chosen', async () => {
    const view = render(<AppearancePage view="bgeffect" toast={vi.fn()} />);
    expect(view.container.querySelectorAll('.set-section')).toHaveLength(1);
    await act(async () => void fireEvent.click(view.container.querySelector('[data-choices="bgEffect"] [data-value="waves"]')!));
    expect(stored().bgEffect).toBe('waves');
    const labels = [...view.container.querySelectorAll('.set-slider > span:first-child')].map((e) => e.textContent);
    expect(labels).toEqual(['Speed', 'Wave height', 'Opacity', 'Color']);
  });
});
