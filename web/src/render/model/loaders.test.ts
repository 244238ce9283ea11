import { describe, expect, it } from 'vitest';
import { REFUSED_URL, localOnly } from './loaders';

describe('addresses a model names', () => {
  it.each([
    ['data:application/octet-stream;base64,AAAA'],
    ['blob:http://localhost:3000/1234'],
    ['/__bm/file?path=%2Fm%2Ftex.png'],
    ['/three-assets/basis/basis_transcoder.wasm'],
  ])('%s loads', (url) => expect(localOnly(url)).not.toBe(REFUSED_URL));

  it.each([
    ['http://127.0.0.1:9/buffer.bin'],
    ['https://example.com/tex.png'],
    ['//example.com/tex.png'],
    ['ftp://example.com/x'],
  ])('%s is refused', (url) => expect(localOnly(url)).toBe(REFUSED_URL));
});
