import { describe, expect, it } from 'vitest';
import { type ListingNews, createFolderNews } from './folderNews';

// ['heard', n] a notice numbered n (none: unnumbered); ['shown', n] the listing's
// rows reach the panel, its first part numbered n.
type Step = ['heard', number?] | ['begin', string] | ['shown', number?] | ['ended'];

describe('what a panel listing already shows of the watcher news', () => {
  it.each<[string, Step[], string, boolean]>([
    ['nothing listed yet', [['heard']], '/a', true],
    ['news heard before the listing began', [['heard'], ['begin', '/a'], ['shown']], '/a', false],
    ['news heard while the listing ran', [['begin', '/a'], ['heard'], ['shown']], '/a', true],
    ['news heard after the listing', [['begin', '/a'], ['shown'], ['heard']], '/a', true],
    ['a listing that never reached the panel', [['heard'], ['begin', '/a']], '/a', true],
    ['a listing of another folder', [['heard'], ['begin', '/b'], ['shown']], '/a', true],
    // Numbered: what counts is the number, not when the notice reached the page.
    ['a notice sent before the read, heard after the listing began', [['begin', '/a'], ['heard', 4], ['shown', 4]], '/a', false],
    ['a notice sent before the read, heard after the listing', [['begin', '/a'], ['shown', 4], ['heard', 3]], '/a', false],
    ['a notice sent after the read', [['heard', 2], ['begin', '/a'], ['shown', 4], ['heard', 5]], '/a', true],
    ['a later notice heard before the listing ends', [['begin', '/a'], ['heard', 5], ['shown', 4]], '/a', true],
  ])('%s', (_, steps, shown, unseen) => {
    const news = createFolderNews();
    let listing: ListingNews | undefined;
    for (const step of steps) {
      if (step[0] === 'heard') news.heard(0, step[1]);
      else if (step[0] === 'begin') listing = news.listingBegins(0, step[1]);
      else if (step[0] === 'shown') listing?.shown(step[1]);
      else listing?.ended();
    }
    expect(news.unseen(0, shown)).toBe(unseen);
    expect(news.unseen(1, shown)).toBe(true);
  });

  it('judges news once the listings under way have ended, failed ones too', () => {
    const news = createFolderNews();
    const judged: string[] = [];
    news.afterListings(0, () => judged.push('idle'));
    const one = news.listingBegins(0, '/a');
    const two = news.listingBegins(0, '/a');
    news.afterListings(0, () => judged.push('after both'));
    news.afterListings(1, () => judged.push('other panel'));
    one.ended();
    one.ended(); // a second end counts once
    expect(judged).toEqual(['idle', 'other panel']);
    two.ended();
    expect(judged).toEqual(['idle', 'other panel', 'after both']);
  });
});
