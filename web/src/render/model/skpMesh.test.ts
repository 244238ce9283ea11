import { describe, expect, it } from 'vitest';
import { backdropColor, readSkpMesh, storedClipping, visibleWith } from './skpMesh';

/** Little-endian bytes of a mesh record, written field by field. */
class Writer {
  parts: number[] = [];
  u8(v: number) { this.parts.push(v & 0xff); return this; }
  u32(v: number) { const b = new Uint8Array(new Uint32Array([v]).buffer); this.parts.push(...b); return this; }
  f32s(vs: number[]) { this.u32(vs.length); for (const v of vs) this.parts.push(...new Uint8Array(new Float32Array([v]).buffer)); return this; }
  f64(v: number) { this.parts.push(...new Uint8Array(new Float64Array([v]).buffer)); return this; }
  text(s: string) { const b = new TextEncoder().encode(s); this.u32(b.length); this.parts.push(...b); return this; }
  bytes(b: number[]) { this.parts.push(...b); return this; }
  camera(eye: number[]) { this.u8(1); for (const v of [...eye, 0, 0, 0, 0, 0, 1, 60]) this.f64(v); return this.u8(1); }
  buffer() { return new Uint8Array(this.parts).buffer; }
}

const style = (bg: number) => [bg, bg, bg, 0, 200, 0, 0, 0, 200, 0, 0, 0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 50];

function sample(): ArrayBuffer {
  const w = new Writer().u32(1)
    .bytes([255, 0, 0, 128]).u32(1).u32(7).u32(3).bytes([1, 2, 3, 0]).f32s([0, 0, 0, 1, 0, 0, 0, 1, 0]).f32s([])
    .u32(1).u32(0).f32s([0, 0, 0, 1, 1, 1])
    .u8(1).bytes(style(10))
    .u32(2).u32(7).u8(1).text('Hidden').u32(8).u8(0).text('')
    .camera([10, 0, 0])
    .u32(2).text('Front').camera([0, 10, 0]).u8(0)
    .text('Plain').u8(0).u8(1).bytes(style(20));
  return w.buffer();
}

describe('SketchUp mesh record', () => {
  it('reads groups, edges, style, layers, camera and scenes', () => {
    const m = readSkpMesh(sample());
    expect(m.groups[0]).toMatchObject({ color: [255, 0, 0, 128], layers: [7] });
    expect(Array.from(m.groups[0].texture!)).toEqual([1, 2, 3]);
    expect(m.groups[0].positions).toHaveLength(9);
    expect(m.edges[0].points).toHaveLength(6);
    expect(m.style).toMatchObject({ background: { r: 10, g: 10, b: 10 }, sky: { r: 200, g: 0, b: 0 }, drawSky: true, groundOpacity: 0.5 });
    expect(m.layers).toEqual([{ id: 7, hidden: true, name: 'Hidden' }, { id: 8, hidden: false, name: '' }]);
    expect(m.camera).toMatchObject({ eye: [10, 0, 0], fov: 60, perspective: true });
    expect(m.scenes.map((s) => [s.name, s.camera !== null, s.style?.background.r ?? null])).toEqual([['Front', true, null], ['Plain', false, 20]]);
    expect(visibleWith(m.groups[0].layers, new Set([7]))).toBe(false);
    expect(visibleWith(m.edges[0].layers, new Set([7]))).toBe(true);
  });

  it('a record cut short fails with a message instead of reading past its end', () => {
    expect(() => readSkpMesh(sample().slice(0, 40))).toThrow('mesh record cut short');
    expect(() => readSkpMesh(new Writer().u32(0xffffffff).bytes([0, 0, 0, 0]).u32(0xfffffff0).buffer())).toThrow('mesh record cut short');
  });

  it('colours the backdrop towards sky and ground by the view direction', () => {
    const s = readSkpMesh(sample()).style!;
    expect(backdropColor(s, 0)).toEqual({ r: 10, g: 10, b: 10 });
    expect(backdropColor(s, 1)).toEqual({ r: 200, g: 0, b: 0 });
    // Ground at half opacity, fully mixed below 0.12.
    expect(backdropColor(s, -1)).toEqual({ r: 105, g: 5, b: 5 });
  });

  it('a stored camera of a model 1,000 units across clips by the model and the distance', () => {
    expect(storedClipping(1000, 5000)).toEqual({ near: 10, far: 100_000 });
    expect(storedClipping(1000, 50)).toEqual({ near: 0.25, far: 100_000 });
    expect(storedClipping(1000, 100_000)).toEqual({ near: 10, far: 400_000 });
  });
});
