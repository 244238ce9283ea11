// A huge folder's parts read as the panel reads them (unpacked and appended
// to the rows known), in the window's script engine alone: run by
// bench/engine_unpack.sh, which bundles this file for engine_run. The parts
// are packed first, from names alone, so that the reading starts on a heap
// that has not yet held a million records, as in a window that just started.
import type { FileEntry } from '../../../src/api/records';
import { digits, unpackEntries } from '../../../src/shell/packedEntries';

declare function print(text: string): void;
declare function now(): number;
declare const ENTRIES: number;

// The back end's part of a listing after the first.
const PART = 32_768;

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

/** One part as the back end writes it: names sharing their ends with the one before, numbers in digits. */
function packedPart(from: number, n: number, total: number): string {
  const names: string[] = [], shared: string[] = [], lengths: string[] = [], flags: string[] = [], sizes: string[] = [], mtimes: string[] = [];
  let prev = '';
  for (let i = from; i < from + n; i++) {
    const name = `file${(i * 7919) % total}.txt`;
    let head = 0;
    while (head < prev.length && head < name.length && prev[head] === name[head]) head++;
    let tail = 0;
    while (tail < prev.length - head && tail < name.length - head && prev[prev.length - 1 - tail] === name[name.length - 1 - tail]) tail++;
    names.push(name.slice(head, name.length - tail));
    shared.push(digits(head) + digits(tail));
    lengths.push(digits(name.length));
    flags.push(i % 50 === 0 ? '1' : '0');
    sizes.push(digits(i % 5000));
    mtimes.push(digits(i % 100_000));
    prev = name;
  }
  const part = { n, dir: '/big/', names: names.join(''), shared: shared.join(''), lengths: lengths.join(''), flags: flags.join(''), sizes: sizes.join(''), mbase: 1.7e12, mtimes: mtimes.join(''), wide: [], paths: [], exts: [], clouds: [], links: [], more: from + n < total };
  return JSON.stringify(part);
}

const total = typeof ENTRIES === 'number' ? ENTRIES : 1_000_000;
const parts: string[] = [];
for (let from = 0; from < total; from += PART) parts.push(packedPart(from, Math.min(PART, total - from), total));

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
