// The SketchUp mesh record the back end answers for `skp_mesh`, read from its
// little-endian bytes. Every count is checked against the bytes left, so a
// damaged record fails with a message instead of reading past its end.

export interface Rgb { r: number; g: number; b: number }
export interface SkpStyle {
  background: Rgb;
  sky: Rgb;
  ground: Rgb;
  edge: Rgb;
  drawSky: boolean;
  drawGround: boolean;
  /** 1 − min(100, transparency) ÷ 100. */
  groundOpacity: number;
}
export interface SkpCamera { eye: number[]; target: number[]; up: number[]; fov: number; perspective: boolean }
export interface SkpGroup { color: [number, number, number, number]; layers: number[]; texture: Uint8Array | null; positions: Float32Array; uvs: Float32Array }
export interface SkpEdges { layers: number[]; points: Float32Array }
export interface SkpLayer { id: number; hidden: boolean; name: string }
export interface SkpScene { name: string; camera: SkpCamera | null; style: SkpStyle | null }
export interface SkpMesh {
  groups: SkpGroup[];
  edges: SkpEdges[];
  style: SkpStyle | null;
  layers: SkpLayer[];
  camera: SkpCamera | null;
  scenes: SkpScene[];
}

class Reader {
  private at = 0;
  private view: DataView;
  constructor(private readonly bytes: ArrayBuffer) {
    this.view = new DataView(bytes);
  }
  private need(n: number): void {
    if (n < 0 || this.at + n > this.bytes.byteLength) throw new Error('mesh record cut short');
  }
  u8(): number {
    this.need(1);
    return this.view.getUint8(this.at++);
  }
  u32(): number {
    this.need(4);
    const v = this.view.getUint32(this.at, true);
    this.at += 4;
    return v;
  }
  f64(): number {
    this.need(8);
    const v = this.view.getFloat64(this.at, true);
    this.at += 8;
    return v;
  }
  bytesOf(n: number): Uint8Array {
    this.need(n);
    const out = new Uint8Array(this.bytes.slice(this.at, this.at + n));
    this.at += n;
    return out;
  }
  skip(n: number): void {
    this.need(n);
    this.at += n;
  }
  u32s(): number[] {
    const n = this.u32();
    this.need(n * 4);
    return Array.from({ length: n }, () => this.u32());
  }
  f32s(): Float32Array {
    const n = this.u32();
    this.need(n * 4);
    const out = new Float32Array(this.bytes.slice(this.at, this.at + n * 4));
    this.at += n * 4;
    return out;
  }
  text(): string {
    return new TextDecoder().decode(this.bytesOf(this.u32()));
  }
}

function rgbAt(b: Uint8Array, at: number): Rgb {
  return { r: b[at], g: b[at + 1], b: b[at + 2] };
}

function style(r: Reader): SkpStyle | null {
  if (r.u8() !== 1) return null;
  const b = r.bytesOf(27);
  return {
    background: rgbAt(b, 0), sky: rgbAt(b, 4), ground: rgbAt(b, 8), edge: rgbAt(b, 12),
    drawSky: b[24] !== 0, drawGround: b[25] !== 0, groundOpacity: 1 - Math.min(100, b[26]) / 100,
  };
}

function camera(r: Reader): SkpCamera | null {
  if (r.u8() !== 1) return null;
  const three = () => [r.f64(), r.f64(), r.f64()];
  const eye = three();
  const target = three();
  const up = three();
  return { eye, target, up, fov: r.f64(), perspective: r.u8() !== 0 };
}

export function readSkpMesh(bytes: ArrayBuffer): SkpMesh {
  const r = new Reader(bytes);
  const groups: SkpGroup[] = [];
  for (let n = r.u32(); n > 0; n--) {
    const c = r.bytesOf(4);
    const layers = r.u32s();
    const length = r.u32();
    const texture = length > 0 ? r.bytesOf(length) : null;
    r.skip((4 - (length % 4)) % 4);
    groups.push({ color: [c[0], c[1], c[2], c[3]], layers, texture, positions: r.f32s(), uvs: r.f32s() });
  }
  const edges: SkpEdges[] = [];
  for (let n = r.u32(); n > 0; n--) edges.push({ layers: r.u32s(), points: r.f32s() });
  const fileStyle = style(r);
  const layers: SkpLayer[] = [];
  for (let n = r.u32(); n > 0; n--) {
    const id = r.u32();
    const hidden = r.u8() !== 0;
    layers.push({ id, hidden, name: r.text() });
  }
  const fileCamera = camera(r);
  const scenes: SkpScene[] = [];
  for (let n = r.u32(); n > 0; n--) {
    const name = r.text();
    const cam = camera(r);
    scenes.push({ name, camera: cam, style: style(r) });
  }
  return { groups, edges, style: fileStyle, layers, camera: fileCamera, scenes };
}

/** Visible unless one of its layers is hidden. */
export function visibleWith(layers: readonly number[], hidden: ReadonlySet<number>): boolean {
  return !layers.some((id) => hidden.has(id));
}

function smoothstep(a: number, b: number, x: number): number {
  const t = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
}

/** The backdrop's colour for a view direction whose normalised vertical part is `y`. */
export function backdropColor(s: SkpStyle, y: number): Rgb {
  const mix = (a: Rgb, b: Rgb, t: number): Rgb => ({ r: a.r + (b.r - a.r) * t, g: a.g + (b.g - a.g) * t, b: a.b + (b.b - a.b) * t });
  if (y > 0 && s.drawSky) return mix(s.background, s.sky, smoothstep(0, 0.35, y));
  if (y < 0 && s.drawGround) return mix(s.background, s.ground, s.groundOpacity * smoothstep(0, 0.12, -y));
  return s.background;
}

/** Camera clipping for a stored view: size `v` of the model, distance `d` from eye to target. */
export function storedClipping(v: number, d: number): { near: number; far: number } {
  return { near: Math.min(v / 100, Math.max(v / 5000, d / 200)), far: Math.max(v * 100, d * 4) };
}
