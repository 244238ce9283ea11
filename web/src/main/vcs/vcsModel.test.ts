import { afterEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import {
  type GitCommit, type VcsChange, type VcsOverview, asOverview, cacheHistory, cachedHistory, commitFiles, commitMessage,
  headline, paragraphs, refBadge, repick, suggestMessage, wantsIdentity,
} from './vcsModel';

const inLang = (lang: 'ko' | 'en') => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang }));
  resetPageLang();
};
afterEach(() => {
  localStorage.clear();
  resetPageLang();
});

const ch = (path: string, code: string, orig: string | null = null): VcsChange => ({ path, code, orig });
const overview = (patch: Partial<VcsOverview> = {}): VcsOverview => ({ ...asOverview({ vcs: 'git', root: '/r' }), ...patch });

describe('picking changes', () => {
  it('keeps unticked files unticked across refreshes and ticks new ones; conflicts are never picked', () => {
    const first = [ch('a', 'M'), ch('b', 'M')];
    let picked = repick(new Set(), new Set(), first);
    expect([...picked]).toEqual(['a', 'b']);
    picked.delete('b');
    picked = repick(picked, new Set(['a', 'b']), [...first, ch('c', 'U'), ch('d', 'C')]);
    expect([...picked]).toEqual(['a', 'c']);
  });

  it('commits a rename with its new and old path, and "." with nothing picked', () => {
    expect(commitFiles([ch('new.txt', 'R', 'old.txt'), ch('x', 'M')])).toEqual(['new.txt', 'old.txt', 'x']);
    expect(commitFiles([])).toEqual(['.']);
  });
});

describe('the suggested message', () => {
  it.each([
    ['en', [ch('d/a.txt', 'U'), ch('b', 'U'), ch('c', 'U')], 'add a.txt and 2 more'],
    ['ko', [ch('d/a.txt', 'U'), ch('b', 'U'), ch('c', 'U')], 'a.txt 외 2개 추가'],
    ['en', [ch('gone.md', 'D')], 'delete gone.md'],
    ['ko', [ch('x/y.c', 'M')], 'y.c 수정'],
    ['en', [ch('a', 'U'), ch('b', 'M')], 'update a and 1 more'],
    ['en', [ch('a.txt', 'A'), ch('b', 'U')], 'add a.txt and 1 more'],
  ] as const)('%s: %j', (lang, picked, text) => {
    inLang(lang);
    expect(suggestMessage(picked)).toBe(text);
  });

  it('what was typed wins, then the suggestion, then the end of a merge', () => {
    inLang('en');
    expect(commitMessage('  fix  ', 'add a')).toBe('fix');
    expect(commitMessage(' ', 'add a')).toBe('add a');
    expect(commitMessage('', suggestMessage([]))).toBe('Finish merge');
  });
});

describe('what the panel says', () => {
  it('headline: the first that applies, with its style', () => {
    inLang('en');
    expect(headline(overview({ changes: [ch('a', 'C')], behind: 3 }), false)).toEqual({
      text: 'Someone else changed the same files. Pick which version to keep for each file below.', style: 'warn' });
    expect(headline(overview({ behind: 2, changes: [ch('a', 'M')] }), false).text).toBe("There are 2 new save points on the server. 'Get latest' first.");
    expect(headline(overview({ vcs: 'svn', behind: 1 }), false).text).toBe("There are 1 new save points on the server. Use 'Get with TortoiseSVN' below.");
    expect(headline(overview({ changes: [ch('a', 'M'), ch('b', 'U')] }), false)).toEqual({
      text: "2 files changed. Pick them and press 'Save a point'.", style: 'todo' });
    expect(headline(overview({ ahead: 1 }), false).text).toBe("1 save points aren't uploaded yet.");
    expect(headline(overview(), true)).toEqual({ text: 'No changes here. Checking the server…', style: 'ok' });
    expect(headline(overview(), false).text).toBe('Everything is up to date.');
  });

  it('asks for a name and e-mail on the texts that want them', () => {
    expect(wantsIdentity('저장 지점에 남길 이름·메일이 설정되지 않았어요.')).toBe(true);
    expect(wantsIdentity('fatal: unable to auto-detect email address; set user.email')).toBe(true);
    expect(wantsIdentity('서버에 연결할 수 없어요.')).toBe(false);
  });

  it('splits paragraphs at blank lines', () => {
    expect(paragraphs('first line\nsame paragraph\n\nsecond\n \nthird')).toEqual({ first: 'first line\nsame paragraph', rest: 'second\n\nthird' });
  });

  it('ref badges', () => {
    inLang('en');
    expect(['::incoming', 'HEAD -> main', 'HEAD', 'tag: v1', 'origin/main', 'feature'].map(refBadge)).toEqual([
      { text: 'not received', style: 'incoming' }, { text: 'main', style: 'head' }, { text: 'HEAD', style: 'head' },
      { text: 'v1', style: 'tag' }, { text: 'origin/main', style: 'remote' }, { text: 'feature', style: 'branch' },
    ]);
  });
});

describe('the history cache', () => {
  const commit = (hash: string): GitCommit => ({ hash, parents: [], refs: [], subject: 's', author: 'a', date: 'd' });

  it('keeps server histories only, under the exact repository path', () => {
    cacheHistory('/w/Repo', [commit('r12'), commit('r11')]);
    cacheHistory('/w/git', [commit('abc123')]);
    expect(cachedHistory('/w/Repo')?.map((c) => c.hash)).toEqual(['r12', 'r11']);
    expect(cachedHistory('/w/repo')).toBeNull();
    expect(cachedHistory('/w/git')).toBeNull();
  });

  it('the twenty-first repository evicts the least recently written one', () => {
    for (let i = 0; i < 21; i++) cacheHistory(`/w/${i}`, [commit(`r${i}`)]);
    expect(cachedHistory('/w/0')).toBeNull();
    expect(cachedHistory('/w/1')?.[0].hash).toBe('r1');
    expect(JSON.parse(localStorage.getItem('vq-vcsgraph-index')!)).toHaveLength(20);
  });
});
