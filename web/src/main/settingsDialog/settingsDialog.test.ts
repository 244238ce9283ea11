import { describe, expect, it } from 'vitest';
import { settingDescriptors } from '../../settings/descriptors';
import { defaultSettings } from '../../settings/settings';
import { settingsCommands } from './paletteEntries';
import { pageTitle, startPage } from './pages';
import { resetPlan, scoreWords, searchPages, searchSettings } from './search';
import { normaliseExt, withOverride } from './SpecialPages';
import { keyDetails, modelLabel } from './AiPage';

const list = settingDescriptors('en');

describe('settings search', () => {
  it('lists the thumbnail settings first for "thumb" and offers the file-list page', () => {
    const found = searchSettings(list, 'thumb').map((d) => d.key);
    expect(found.slice(0, 3).sort()).toEqual(['listThumbs', 'thumbDiskCache', 'thumbSize']);
    expect(found[0]).toBe('thumbDiskCache');
    expect(searchPages('thumb').map((p) => p.id)).toContain('files');
  });

  it.each<[string, string, string, number]>([
    ['label start', 'hidden', 'Hidden files', 200],
    ['label later', 'files', 'Hidden files', 193],
    ['other texts', 'dot', 'Hidden files|dot files', 100],
    ['two words add up', 'hidden files', 'Hidden files', 393],
  ])('scores %s', (_n, query, texts, score) => {
    const [label, others = ''] = texts.split('|');
    expect(scoreWords(query.split(' '), label, others)).toBe(score);
  });

  it('a word that matches nothing anywhere leaves the setting out', () => {
    expect(scoreWords(['zzzq'], 'Hidden files', 'anything')).toBe(-Infinity);
    expect(searchSettings(list, 'hidden zzzq')).toEqual([]);
  });
});

describe('reset', () => {
  it('resets exactly the changed settings and remembers their values', () => {
    const s = { ...defaultSettings('en'), showHidden: true, thumbSize: 'xl', menuBar: false } as ReturnType<typeof defaultSettings>;
    const plan = resetPlan(list, s);
    expect(plan.count).toBe(3);
    expect(plan.patch).toEqual({ showHidden: false, thumbSize: 'm', menuBar: true });
    expect(plan.before).toEqual({ showHidden: true, thumbSize: 'xl', menuBar: false });
  });
});

describe('opening', () => {
  it.each<[string, { focus?: string; tab?: string }, string]>([
    ['nothing', {}, 'general'],
    ['a tab', { tab: 'ai' }, 'ai'],
    ['an alias', { tab: 'personalization' }, 'theme'],
    ['the other alias', { tab: 'preview' }, 'previewmap'],
    ['a focused setting', { focus: 'ffmpegPath' }, 'integration'],
    ['an unknown tab and setting', { tab: 'nope', focus: 'nope' }, 'general'],
  ])('%s', (_n, req, page) => {
    expect(startPage(req, list)).toBe(page);
  });

  it('titles pages of several-page groups with both labels', () => {
    expect(pageTitle('general')).toBe('General');
    expect(pageTitle('bgeffect')).toBe('Appearance › Background effect');
  });

  it('offers the palette pages and settings, not the theme, effect, key-map and about pages', () => {
    const opened: unknown[] = [];
    const cmds = settingsCommands((req) => opened.push(req));
    const ids = cmds.map((c) => c.id);
    expect(ids).toContain('settings-page:files');
    expect(ids).not.toContain('settings-page:theme');
    expect(ids).not.toContain('settings-page:about');
    const hidden = cmds.find((c) => c.id === 'setting:showHidden')!;
    expect(hidden.title).toBe('Settings: Show hidden files');
    hidden.run();
    expect(opened).toEqual([{ focus: 'showHidden' }]);
  });
});

describe('page helpers', () => {
  it('stores .LOG as code under "log"', () => {
    expect(withOverride({ md: 'text' }, normaliseExt(' .LOG '), 'code')).toEqual({ md: 'text', log: 'code' });
  });

  it('describes a checked key and a model', () => {
    expect(keyDetails({ label: 'mine', usage: 1.5, limit: 10, is_free_tier: true })).toBe(' — mine, used $1.50/$10.00, free tier');
    expect(keyDetails({ usage: 0, limit: null })).toBe(' — used $0.00 (unlimited)');
    expect(keyDetails({})).toBe('');
    expect(modelLabel({ id: 'a/b', name: 'B', context_length: 131_072, prompt_price: '0', completion_price: '0' })).toBe('B · 131K · free');
  });
});
