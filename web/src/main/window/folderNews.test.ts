import { describe, expect, it } from 'vitest';
import { createFolderNews } from './folderNews';

type Step = ['heard'] | ['begin', string] | ['shown'];

describe('what a panel listing already shows of the watcher news', () => {
  it.each<[string, Step[], string, boolean]>([
    ['nothing listed yet', [['heard']], '/a', true],
    ['news heard before the listing began', [['heard'], ['begin', '/a'], ['shown']], '/a', false],
    ['news heard while the listing ran', [['begin', '/a'], ['heard'], ['shown']], '/a', true],
    ['news heard after the listing', [['begin', '/a'], ['shown'], ['heard']], '/a', true],
    ['a listing that never reached the panel', [['heard'], ['begin', '/a']], '/a', true],
    ['a listing of another folder', [['heard'], ['begin', '/b'], ['shown']], '/a', true],
  ])('%s', (_, steps, shown, unseen) => {
    const news = createFolderNews();
    let done = () => {};
    for (const step of steps) {
      if (step[0] === 'heard') news.heard(0);
      else if (step[0] === 'begin') done = news.listingBegins(0, step[1]);
      else done();
    }
    expect(news.unseen(0, shown)).toBe(unseen);
    expect(news.unseen(1, shown)).toBe(true);
  });
});
