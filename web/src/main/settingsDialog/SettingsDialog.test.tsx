// The settings dialog as a component: where an opening request lands, and
// what Escape and the page controls do.
import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { defaultSettings, type Settings } from '../../settings/settings';
import { SettingsDialog, type SettingsDialogProps } from './SettingsDialog';

vi.mock('../../shell', () => import('./testShell'));


function show(req: SettingsDialogProps['request'], settings: Settings = defaultSettings('en')) {
  const props = {
    request: req, settings, update: vi.fn(), keymap: {}, setKeymap: vi.fn(), toast: vi.fn(), checkUpdates: vi.fn(),
    openTool: vi.fn(), close: vi.fn(),
  };
  const view = render(<SettingsDialog {...props} />);
  return { ...props, view, $: (sel: string) => view.container.querySelector(sel) };
}

describe('settings dialog', () => {
  it('opened on ffmpegPath shows the integrations page with the advanced block open and the row flashing', () => {
    const d = show({ focus: 'ffmpegPath' });
    expect(d.$('.set-page-title')?.textContent).toBe('Integrations › External tools');
    expect(d.$('.set-row[data-key="ffmpegPath"]')?.classList.contains('flash')).toBe(true);
    expect(d.$('.set-advanced-toggle')?.textContent).toContain('▾ Advanced — program paths');
  });

  it('Escape clears the search first, then closes', () => {
    const d = show({});
    fireEvent.change(d.$('.set-search')!, { target: { value: 'thumb' } });
    expect(d.$('.set-found')).not.toBeNull();
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect((d.$('.set-search') as HTMLInputElement).value).toBe('');
    expect(d.close).not.toHaveBeenCalled();
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(d.close).toHaveBeenCalledOnce();
  });

  it('a switch, a reset button and the changed filter work on the setting itself', () => {
    const d = show({ tab: 'files' }, { ...defaultSettings('en'), showHidden: true });
    fireEvent.click(d.$('.set-row[data-key="clearSelOnClick"] input[type="checkbox"]')!);
    expect(d.update).toHaveBeenLastCalledWith({ clearSelOnClick: false });
    fireEvent.click(d.$('.set-row[data-key="showHidden"] .set-reset')!);
    expect(d.update).toHaveBeenLastCalledWith({ showHidden: false });
    fireEvent.click(d.$('.set-changed-toggle')!);
    expect([...d.view.container.querySelectorAll('.set-found .set-row')].map((r) => r.getAttribute('data-key'))).toEqual(['showHidden']);
  });

  it('adds the extension .LOG as code on the viewer-per-extension page', () => {
    const d = show({ tab: 'preview' });
    fireEvent.change(d.$('.set-pm-add input')!, { target: { value: '.LOG' } });
    fireEvent.change(d.$('.set-pm-add select')!, { target: { value: 'code' } });
    fireEvent.click(d.$('.set-pm-add button')!);
    expect(d.update).toHaveBeenLastCalledWith({ previewOverrides: { log: 'code' } });
  });
});
