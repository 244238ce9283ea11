// A huge folder's parts read as the panel reads them (unpacked and appended
// to the rows known), in the window's script engine alone: run by
// bench/engine_unpack.sh, which bundles this file for engine_run. The parts
// are packed first, one part's records at a time, so that the reading starts
// on a heap that has not yet held a million records, as in a window that
// just started.
import type { FileEntry } from '../../../src/api/records';
import { packEntries, unpackEntries } from '../../../src/shell/packedEntries';

declare function print(text: string): void;
declare function now(): number;
declare const ENTRIES: number;

// The back end's parts: the first of 2,048 entries, each after it twice the one before, up to 8,192.
const FIRST_PART = 2_048;
const LARGEST_PART = 8_192;

// The engine alone has no TextDecoder; names in ASCII need only this. It
// costs more than the window's own, so its time is given apart.
let decoding = 0;
if (typeof globalThis.TextDecoder === 'undefined') {
  (globalThis as { TextDecoder: unknown }).TextDecoder = class {
    decode(units: Uint8Array): string {
      const began = now();
      let text = '';
      for (let i = 0; i < units.length; i += 8192) text += String.fromCharCode.apply(null, units.subarray(i, i + 8192) as unknown as number[]);
      decoding += now() - began;
      return text;
    }
  };
}

/** One part as the back end writes it; only a part's records are ever made at once, so the heap stays small. */
function packedPart(from: number, n: number, total: number): string {
  const entries: FileEntry[] = [];
  for (let i = from; i < from + n; i++) {
    const isDir = i % 50 === 0;
    const name = `file${(i * 7919) % total}.txt`;
    entries.push({ name, path: `/big/${name}`, isDir, size: i % 5000, modified: 1.7e12 + (i % 100_000), ext: isDir ? '' : 'txt', hidden: false, readonly: false });
  }
  return JSON.stringify({ ...packEntries('/big/', entries), more: from + n < total });
}

const total = typeof ENTRIES === 'number' ? ENTRIES : 1_000_000;
const parts: string[] = [];
for (let from = 0, size = FIRST_PART; from < total; from += size, size = Math.min(LARGEST_PART, 2 * size)) {
  parts.push(packedPart(from, Math.min(size, total - from), total));
}

// The page compiles its reading on a small folder while idle (warmUp.ts); so does this.
for (let round = 0; round < 6; round++) unpackEntries(JSON.parse(parts[round % parts.length]));
decoding = 0;

let parsing = 0, unpacking = 0, appending = 0;
const known: FileEntry[] = [];
const began = now();
for (const text of parts) {
  let at = now();
  const part = JSON.parse(text);
  parsing += now() - at;
  at = now();
  const rows = unpackEntries(part);
  unpacking += now() - at;
  at = now();
  for (const row of rows) known.push(row);
  appending += now() - at;
}
const whole = now() - began;
if (known.length !== total || known[total - 1].name !== `file${((total - 1) * 7919) % total}.txt`) throw new Error('the rows read are not the rows packed');
const ms = (value: number) => Math.round(value);
print(JSON.stringify({ engine: 'javascriptcore', entries: total, wholeMs: ms(whole), parsingMs: ms(parsing), unpackingMs: ms(unpacking), stubDecodingMs: ms(decoding), appendingMs: ms(appending) }));
