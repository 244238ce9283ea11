// The attached picture of an ID3v2 tag: the front cover when there is one,
// else the first picture.

export const MAX_TAG = 64 * 1024 * 1024;

export interface Picture { mime: string; data: Uint8Array }

const syncsafe = (b: Uint8Array, at: number) => ((b[at] & 0x7f) << 21) | ((b[at + 1] & 0x7f) << 14) | ((b[at + 2] & 0x7f) << 7) | (b[at + 3] & 0x7f);
const bigEndian = (b: Uint8Array, at: number, n: number) => {
  let v = 0;
  for (let i = 0; i < n; i++) v = v * 256 + b[at + i];
  return v;
};
const ascii = (b: Uint8Array, from: number, to: number) => String.fromCharCode(...b.subarray(from, to));

export interface TagHeader { version: number; flags: number; size: number }

/** The tag header of the first 10 bytes; null without a usable tag. */
export function tagHeader(head: Uint8Array): TagHeader | null {
  if (head.length < 10 || ascii(head, 0, 3) !== 'ID3') return null;
  const size = syncsafe(head, 6);
  if (size === 0 || size > MAX_TAG) return null;
  return { version: head[3], flags: head[5], size };
}

/** Undoes unsynchronisation: every 00 that follows an FF goes. */
export function resync(body: Uint8Array): Uint8Array {
  const out = new Uint8Array(body.length);
  let n = 0;
  for (let i = 0; i < body.length; i++) {
    if (body[i] === 0x00 && i > 0 && body[i - 1] === 0xff) continue;
    out[n++] = body[i];
  }
  return out.subarray(0, n);
}

/** End of a description: two zero bytes in steps of two for UTF-16, else one zero byte; answers the offset after it. */
function afterDescription(b: Uint8Array, from: number, encoding: number): number {
  if (encoding === 1 || encoding === 2) {
    for (let i = from; i + 1 < b.length; i += 2) if (b[i] === 0 && b[i + 1] === 0) return i + 2;
    return b.length;
  }
  const z = b.indexOf(0, from);
  return z < 0 ? b.length : z + 1;
}

function readPicture(frame: Uint8Array, v2: boolean): { type: number; picture: Picture } | null {
  if (frame.length < 2) return null;
  const encoding = frame[0];
  let at = 1;
  let mime: string;
  if (v2) {
    const format = ascii(frame, 1, 4).toUpperCase();
    mime = format === 'PNG' ? 'image/png' : format === 'GIF' ? 'image/gif' : 'image/jpeg';
    at = 4;
  } else {
    const z = frame.indexOf(0, 1);
    if (z < 0) return null;
    mime = ascii(frame, 1, z) || 'image/jpeg';
    at = z + 1;
  }
  if (at >= frame.length) return null;
  const type = frame[at];
  const data = frame.subarray(afterDescription(frame, at + 1, encoding));
  return data.length > 0 ? { type, picture: { mime, data } } : null;
}

/** The picture of a whole tag (header included). */
export function pictureOfTag(tag: Uint8Array): Picture | null {
  const head = tagHeader(tag);
  if (!head) return null;
  let body = tag.subarray(10, 10 + head.size);
  if (head.flags & 0x80) body = resync(body);
  let at = 0;
  if (head.flags & 0x40) {
    if (body.length < 4) return null;
    at = head.version === 4 ? syncsafe(body, 0) : 4 + bigEndian(body, 0, 4);
  }
  const v2 = head.version === 2;
  const headerSize = v2 ? 6 : 10;
  let first: Picture | null = null;
  while (at + headerSize <= body.length) {
    const id = ascii(body, at, at + (v2 ? 3 : 4));
    if (!/^[A-Z0-9]+$/.test(id)) break;
    const size = v2 ? bigEndian(body, at + 3, 3) : head.version === 4 ? syncsafe(body, at + 4) : bigEndian(body, at + 4, 4);
    const start = at + headerSize;
    if (size <= 0 || start + size > body.length) break;
    if (id === (v2 ? 'PIC' : 'APIC')) {
      const found = readPicture(body.subarray(start, start + size), v2);
      if (found?.type === 3) return found.picture;
      if (found && !first) first = found.picture;
    }
    at = start + size;
  }
  return first;
}
