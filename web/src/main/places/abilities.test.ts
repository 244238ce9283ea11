import { describe, expect, it } from 'vitest';
import type { Ability } from './abilities';
import { BUILTIN_ZIP, type ArchiveView } from './archive/place';
import { type Families, localFolder, virtualFolder } from './folder';
import { panelCan, panelWords, placeCan } from '.';
import { archiveFolder } from './archive/place';
import { shownFolder } from './verbs';

const zip: ArchiveView = { plugin: BUILTIN_ZIP, path: '/d/a.zip', all: [], inner: '' };
const packerPlugin: ArchiveView = { ...zip, plugin: { ...BUILTIN_ZIP, id: 'p', path: '/opt/seven.wcx' } };
const ALL: Ability[] = ['disk', 'localFiles', 'listing'];

describe('what a location allows', () => {
  it.each([
    [{ cwd: '/home/u', archive: null }, ['disk', 'localFiles', 'listing'], 'local'],
    [{ cwd: '::recent', archive: null }, ['localFiles', 'listing'], 'local'],
    [{ cwd: '::smart\\Photos', archive: null }, ['localFiles', 'listing'], 'local'],
    [{ cwd: '::wfx', archive: null }, ['listing'], 'network'],
    [{ cwd: '::wfx\\Box\\docs', archive: null }, ['listing'], 'network'],
    [{ cwd: '/d', archive: zip }, [], 'archive'],
  ] as const)('%o allows %o and takes the %s words', (panel, allowed, words) => {
    expect(ALL.filter((a) => panelCan(panel, a))).toEqual(allowed);
    expect(panelWords(panel)).toBe(words);
  });

  it('a path alone is asked without an archive on top', () => {
    expect(ALL.filter((a) => placeCan('/d', a))).toEqual(ALL);
    expect(ALL.filter((a) => placeCan('::recent', a))).toEqual(['localFiles', 'listing']);
  });
});

// Families that answer which member served the folder.
const naming: Families<string> = { local: () => 'local', archive: (_f, view) => `archive ${view.path}`, remote: (_f, r) => `remote ${r === null}` };

describe("a folder with no verbs of its own says why in its place's words", () => {
  const files = {} as never;
  it.each([
    ['the disk', localFolder('/d', files), 'local', [null, null, null]],
    ['a virtual folder', virtualFolder('::recent', files), 'local',
      ['Cannot copy/move into a virtual folder', 'Cannot create inside a virtual folder', 'Batch rename is not supported in virtual folders']],
    ['a ZIP archive', archiveFolder('/d', zip), 'archive /d/a.zip',
      ['This archive format is read-only inside (ZIP only)', 'This archive format is read-only inside (ZIP only)', null]],
    ['a packer plug-in\'s archive', archiveFolder('/d', packerPlugin), 'archive /d/a.zip',
      ['This archive format is read-only inside (ZIP only)', 'This archive format is read-only inside (ZIP only)', 'This archive format is read-only inside (ZIP only)']],
  ])('%s', (_what, folder, family, [takeIn, make, many]) => {
    expect(folder.bind(naming)).toBe(family);
    const shown = shownFolder(folder, {});
    expect([shown.refusal('takeIn'), shown.refusal('makeFolder'), folder.refusal('renameMany')]).toEqual([takeIn, make, many]);
    expect([shown.can('takeIn'), shown.refusal('view')]).toEqual([false, null]);
  });

  it('a verb given is one the folder can do; its own refusal text wins over the place\'s', () => {
    const shown = shownFolder(virtualFolder('::recent', {} as never), { view: async () => undefined }, { makeFolder: () => 'not here' });
    expect([shown.can('view'), shown.can('makeFolder'), shown.refusal('makeFolder')]).toEqual([true, false, 'not here']);
  });
});
