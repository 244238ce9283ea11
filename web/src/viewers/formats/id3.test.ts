import { describe, expect, it } from 'vitest';
import { largestPng } from './icns';
import { pictureOfTag, tagHeader } from './id3';

const bytes = (...parts: (number[] | string | Uint8Array)[]) =>
  Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : [...p])));
const be = (n: number, width: number) => Array.from({ length: width }, (_, i) => (n >>> (8 * (width - 1 - i))) & 0xff);
const syncsafe = (n: number) => [(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f];

function apic(type: number, data: number[], mime = 'image/png') {
  const body = bytes([0], mime, [0], [type], 'desc', [0], data);
  return bytes('APIC', be(body.length, 4), [0, 0], body);
}
function tag(version: number, flags: number, body: Uint8Array) {
  return bytes('ID3', [version, 0, flags], syncsafe(body.length), body);
}

describe('ID3 cover picture', () => {
  it('takes the front cover after a back cover', () => {
    const t = tag(3, 0, bytes(apic(4, [1, 2, 3]), apic(3, [9, 8, 7, 6])));
    expect(pictureOfTag(t)).toEqual({ mime: 'image/png', data: Uint8Array.from([9, 8, 7, 6]) });
  });

  it('takes the first picture when none is a front cover', () => {
    expect(pictureOfTag(tag(3, 0, bytes(apic(4, [1]), apic(5, [2]))))?.data).toEqual(Uint8Array.from([1]));
  });

  it('restores FF 00 to FF under unsynchronisation', () => {
    const frame = apic(3, [0xff, 0xd8, 0xff, 0xe0]);
    const stuffed: number[] = [];
    for (const b of frame) {
      stuffed.push(b);
      if (b === 0xff) stuffed.push(0);
    }
    expect(pictureOfTag(tag(3, 0x80, Uint8Array.from(stuffed)))?.data).toEqual(Uint8Array.from([0xff, 0xd8, 0xff, 0xe0]));
  });

  it('reads version 2 PIC frames', () => {
    const body = bytes([0], 'PNG', [3], [0], [5, 6]);
    expect(pictureOfTag(tag(2, 0, bytes('PIC', be(body.length, 3), body)))).toEqual({ mime: 'image/png', data: Uint8Array.from([5, 6]) });
  });

  it('refuses a tag above 64 MiB', () => {
    expect(tagHeader(bytes('ID3', [3, 0, 0], syncsafe(64 * 1024 * 1024 + 1)))).toBeNull();
  });
});

describe('ICNS picture', () => {
  const entry = (type: string, data: number[]) => bytes(type, be(data.length + 8, 4), data);
  const icns = (...entries: Uint8Array[]) => {
    const body = bytes(...entries);
    return bytes('icns', be(body.length + 8, 4), body);
  };
  const png = (n: number) => [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, ...new Array(n).fill(1)];

  it('shows the largest PNG entry', () => {
    expect(largestPng(icns(entry('ic08', png(5)), entry('ic10', png(40)), entry('ic09', png(7))))?.length).toBe(48);
  });

  it('has nothing without PNG entries', () => {
    expect(largestPng(icns(entry('is32', [1, 2, 3, 4, 5, 6, 7, 8, 9])))).toBeNull();
    expect(largestPng(bytes('nope'))).toBeNull();
  });
});
