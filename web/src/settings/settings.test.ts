import { beforeEach, describe, expect, it } from 'vitest';
import { settingDescriptors } from './descriptors';
import { defaultSettings, loadSettings, MENUBAR_MARK_KEY, saveSettings, SETTINGS_KEY, settingsFrom } from './settings';

beforeEach(() => localStorage.clear());

describe('settings load rules', () => {
  it.each<[string, unknown, Record<string, unknown>]>([
    ['restoreSession true', { restoreSession: true }, { restoreSession: 'all' }],
    ['restoreSession false', { restoreSession: false }, { restoreSession: 'off' }],
    ['restoreSession unknown', { restoreSession: 'sometimes' }, { restoreSession: 'locked' }],
    ['restoreSession kept', { restoreSession: 'off' }, { restoreSession: 'off' }],
    ['thumbSize invalid', { thumbSize: 'xxl' }, { thumbSize: 'm' }],
    ['listThumbs invalid', { listThumbs: 'xl' }, { listThumbs: 'off' }],
    ['previewOverrides list', { previewOverrides: ['a'] }, { previewOverrides: {} }],
    ['unknown key kept', { futureThing: 7 }, { futureThing: 7, showHidden: false }],
    ['stored value over default', { showHidden: true }, { showHidden: true }],
    ['not an object', 5, { restoreSession: 'locked' }],
  ])('%s', (_n, stored, expected) => {
    const { settings } = settingsFrom(stored, true);
    expect(settings).toMatchObject(expected);
  });

  it('builds the column presets from custom columns when missing', () => {
    const { settings } = settingsFrom({ customColumns: [{ id: 'w1', width: 90 }], columnPresets: [] }, true);
    expect(settings.columnPresets).toHaveLength(1);
    const keys = settings.columnPresets[0].columns.map((c) => (c.kind === 'builtin' ? c.builtin : c.col.id));
    expect(keys).toEqual(['name', 'ext', 'size', 'date', 'w1']);
    expect(settings.columnPresets[0]).toMatchObject({ id: 'default', locked: true });
  });

  it('a text that does not parse answers the defaults', () => {
    localStorage.setItem(SETTINGS_KEY, '{broken');
    expect(loadSettings()).toEqual(defaultSettings());
  });

  it('switches the menu bar on once, then an off choice sticks', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ menuBar: false }));
    expect(loadSettings().menuBar).toBe(true);
    expect(localStorage.getItem(MENUBAR_MARK_KEY)).toBe('1');
    saveSettings({ ...loadSettings(), menuBar: false });
    expect(loadSettings().menuBar).toBe(false);
  });

  it('has one descriptor per edited setting and 66 keys in all', () => {
    // The Windows Terminal profile is kept as a key without a descriptor: no terminal here takes one.
    expect(settingDescriptors('en')).toHaveLength(60);
    expect(Object.keys(defaultSettings('ko'))).toHaveLength(66);
    expect(defaultSettings('ko').lang).toBe('ko');
  });
});
