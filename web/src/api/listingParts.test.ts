import { describe, expect, it } from 'vitest';
import { packEntries, unpackEntries } from '../shell/packedEntries';
import type { FileEntry } from './records';
import { arrivedPart } from './listingParts';

describe('a part of a listing as it arrived', () => {
  const entries: FileEntry[] = Array.from({ length: 10_000 }, (_, i) => {
    const name = i % 10 === 0 ? `사진 ${i}.jpg` : `file${(i * 7919) % 10_000}.txt`;
    return { name, path: `/made-up/${name}`, isDir: i % 50 === 0, size: i * 3, modified: 1.7e12 + i, ext: i % 50 === 0 ? '' : name.slice(name.lastIndexOf('.') + 1), hidden: i % 97 === 0, readonly: i % 13 === 0 };
  });
  const packed = { ...packEntries('/made-up/', entries), more: true };

  it('reads the same records at once and in slices, pausing between the slices', async () => {
    const whole = unpackEntries(packed);
    const part = arrivedPart(packed, 0);
    expect(part.more).toBe(true);
    expect(whole).toEqual(entries);
    expect(part.read()).toEqual(whole);
    let pauses = 0;
    const sliced = await part.read(async () => void pauses++);
    expect(sliced).toEqual(whole);
    expect(pauses).toBeGreaterThan(1);
  });
});
