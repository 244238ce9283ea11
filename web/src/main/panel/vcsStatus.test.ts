import { describe, expect, it } from 'vitest';
import { statusByName } from './vcsStatus';

describe('version-control letters by row name', () => {
  it('takes the first segment below the folder, the first letter winning', () => {
    const m = statusByName('/repo/src', { '/repo/src/a.c': 'M', '/repo/src/sub/x.c': 'U', '/repo/src/sub/y.c': 'M', 'b.h': 'A' });
    expect([...m]).toEqual([['a.c', 'M'], ['sub', 'U'], ['b.h', 'A']]);
  });
});
