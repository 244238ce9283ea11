import { describe, expect, it } from 'vitest';
import { newConnectionId, newJobId, newSearchId, newViewerWindowLabel } from './ids';

describe('ids', () => {
  it('jobs, searches and viewer windows made in one millisecond differ by their counter', () => {
    const [a, b] = [newJobId(1000), newJobId(1000)];
    expect(a).toMatch(/^job-1000-\d+$/);
    expect(a).not.toBe(b);
    expect(newSearchId(5)).toMatch(/^search-5-\d+$/);
    expect(newViewerWindowLabel(7)).not.toBe(newViewerWindowLabel(7));
  });

  it('connection ids are "c", eight base-36 characters and the time in base 36', () => {
    expect(newConnectionId(36 ** 3)).toMatch(/^c[0-9a-z]{8}1000$/);
  });
});
