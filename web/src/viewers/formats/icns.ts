// The largest PNG picture inside an ICNS icon file.

const PNG_START = [0x89, 0x50, 0x4e, 0x47];

const be32 = (b: Uint8Array, at: number) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];

export function largestPng(file: Uint8Array): Uint8Array | null {
  if (file.length < 8 || String.fromCharCode(...file.subarray(0, 4)) !== 'icns') return null;
  const end = Math.min(be32(file, 4), file.length);
  let best: Uint8Array | null = null;
  for (let at = 8; at + 8 <= end;) {
    const len = be32(file, at + 4);
    if (len < 8 || at + len > end) break;
    const data = file.subarray(at + 8, at + len);
    if (data.length >= 8 && PNG_START.every((b, i) => data[i] === b) && (!best || data.length > best.length)) best = data;
    at += len;
  }
  return best;
}
