// The background animation's scenes (snow, leaves, waves): built for a
// window size and density, advanced by elapsed time, drawn on a 2D context.
import { parseColor } from './color';
import type { BgEffectOpts, ThemeState } from './state';

export type EffectKind = Exclude<ThemeState['bgEffect'], 'none'>;
export type Mode = 'light' | 'dark';

export const DEFAULT_EFFECT_OPTS: BgEffectOpts = { speed: 1, density: 1, size: 1, opacity: 1, color: '' };
export const MAX_STEP_S = 0.05;

const TAU = Math.PI * 2;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
type Rand = () => number;
const between = (rand: Rand, lo: number, hi: number) => lo + rand() * (hi - lo);

export function effectOpts(stored: unknown): BgEffectOpts {
  const o = { ...DEFAULT_EFFECT_OPTS };
  if (stored && typeof stored === 'object') {
    const s = stored as Record<string, unknown>;
    for (const k of ['speed', 'density', 'size', 'opacity'] as const) if (typeof s[k] === 'number' && Number.isFinite(s[k])) o[k] = s[k];
    if (typeof s.color === 'string') o.color = s.color;
  }
  return o;
}

export function snowCount(w: number, h: number, density: number): number {
  const base = clamp(Math.round((w * h) / 18_000), 40, 220);
  return clamp(Math.round(base * density), 4, 600);
}

export function leafCount(w: number, h: number, density: number): number {
  const base = clamp(Math.round((w * h) / 55_000), 10, 45);
  return clamp(Math.round(base * density), 3, 160);
}

/** The effect's own colour, shown by the picker before a custom one is chosen. */
export function ownEffectColor(kind: EffectKind, accent: string | null): string {
  if (kind === 'waves') return accent || '#7fb8ff';
  return kind === 'leaves' ? '#c2562a' : '#bcd2ea';
}

const rgbOf = (css: string): string | null => {
  const c = css ? parseColor(css) : null;
  return c ? `${c[0]}, ${c[1]}, ${c[2]}` : null;
};

interface Flake { x: number; y: number; r: number; fall: number; sway: number; freq: number; phase: number }
interface Leaf { x: number; y: number; size: number; fall: number; drift: number; angle: number; spin: number; sway: number; freq: number; phase: number; color: string }
interface Layer { amp: number; wave: number; speed: number; alpha: [number, number]; base: number; phase: number }

const LEAVES_DARK = ['#c4673a', '#b8843a', '#a06a36', '#7e8a3f', '#9a5a2e'];
const LEAVES_LIGHT = ['#c2562a', '#d98a2b', '#b9892f', '#7a9a3b', '#8a6d3b'];
const LAYERS: Layer[] = [
  { amp: 16, wave: 360, speed: 26, alpha: [0.10, 0.13], base: 0.82, phase: 0 },
  { amp: 24, wave: 480, speed: -19, alpha: [0.13, 0.16], base: 0.88, phase: 1.3 },
  { amp: 32, wave: 640, speed: 13, alpha: [0.18, 0.20], base: 0.94, phase: 2.6 },
];

export interface Scene {
  kind: EffectKind;
  /** Advances by `dt` seconds in a window of w × h. */
  step(dt: number, w: number, h: number, o: BgEffectOpts): void;
  draw(ctx: CanvasRenderingContext2D, w: number, h: number, o: BgEffectOpts): void;
  count: number;
}

function snowScene(w: number, h: number, o: BgEffectOpts, mode: Mode, rand: Rand): Scene {
  const flakes: Flake[] = Array.from({ length: snowCount(w, h, o.density) }, () => ({
    x: between(rand, 0, w), y: between(rand, 0, h), r: between(rand, 1, 3.2), fall: between(rand, 18, 55),
    sway: between(rand, 8, 26), freq: between(rand, 0.4, 1.2), phase: between(rand, 0, TAU),
  }));
  return {
    kind: 'snow',
    count: flakes.length,
    step(dt, width, height, opts) {
      for (const f of flakes) {
        f.phase += f.freq * dt;
        f.y += f.fall * opts.speed * dt;
        f.x += Math.sin(f.phase) * f.sway * opts.speed * dt;
        if (f.y - f.r * opts.size > height) {
          f.y = -f.r * opts.size;
          f.x = between(rand, 0, width);
        }
      }
    },
    draw(ctx, _w, _h, opts) {
      const rgb = rgbOf(opts.color) ?? (mode === 'dark' ? '255, 255, 255' : '150, 175, 205');
      for (const f of flakes) {
        ctx.fillStyle = `rgba(${rgb}, ${(0.35 + (f.r / 3.2) * 0.45) * opts.opacity})`;
        ctx.beginPath();
        ctx.arc(f.x, f.y, f.r * opts.size, 0, TAU);
        ctx.fill();
      }
    },
  };
}

function leavesScene(w: number, h: number, o: BgEffectOpts, mode: Mode, rand: Rand): Scene {
  const palette = mode === 'dark' ? LEAVES_DARK : LEAVES_LIGHT;
  const leaves: Leaf[] = Array.from({ length: leafCount(w, h, o.density) }, () => ({
    x: between(rand, 0, w), y: between(rand, -h, h), size: between(rand, 7, 16), fall: between(rand, 22, 52),
    drift: between(rand, -14, 14), angle: between(rand, 0, TAU), spin: between(rand, -1.4, 1.4),
    sway: between(rand, 14, 38), freq: between(rand, 0.5, 1.3), phase: between(rand, 0, TAU),
    color: palette[Math.floor(rand() * palette.length) % palette.length],
  }));
  return {
    kind: 'leaves',
    count: leaves.length,
    step(dt, width, height, opts) {
      for (const l of leaves) {
        const s = l.size * opts.size;
        l.phase += l.freq * dt;
        l.y += l.fall * opts.speed * dt;
        l.x += (l.drift + Math.sin(l.phase) * l.sway) * opts.speed * dt;
        l.angle += l.spin * dt;
        if (l.y - s > height) {
          l.y = -s;
          l.x = between(rand, 0, width);
        }
        if (l.x < -s) l.x = width + s;
        else if (l.x > width + s) l.x = -s;
      }
    },
    draw(ctx, _w, _h, opts) {
      const alpha = Math.min(1, (mode === 'dark' ? 0.62 : 0.78) * opts.opacity);
      const vein = mode === 'dark' ? 'rgba(0,0,0,0.4)' : 'rgba(60,35,15,0.5)';
      for (const l of leaves) {
        const s = l.size * opts.size;
        ctx.save();
        ctx.translate(l.x, l.y);
        ctx.rotate(l.angle);
        ctx.globalAlpha = alpha;
        ctx.fillStyle = opts.color || l.color;
        ctx.beginPath();
        ctx.moveTo(0, -s);
        ctx.quadraticCurveTo(0.72 * s, 0, 0, s);
        ctx.quadraticCurveTo(-0.72 * s, 0, 0, -s);
        ctx.fill();
        ctx.globalAlpha = alpha / 2;
        ctx.strokeStyle = vein;
        ctx.lineWidth = Math.max(0.6, 0.07 * s);
        ctx.beginPath();
        ctx.moveTo(0, -0.85 * s);
        ctx.lineTo(0, 0.85 * s);
        ctx.stroke();
        ctx.restore();
      }
    },
  };
}

function wavesScene(mode: Mode, accent: () => string): Scene {
  const layers = LAYERS.map((l) => ({ ...l }));
  let seen = { css: '', rgb: null as string | null };
  const rgbOnce = (css: string) => {
    if (css !== seen.css) seen = { css, rgb: rgbOf(css) };
    return seen.rgb;
  };
  return {
    kind: 'waves',
    count: layers.length,
    step(dt, _w, _h, opts) {
      for (const l of layers) l.phase += (l.speed * opts.speed / l.wave) * dt * TAU;
    },
    draw(ctx, w, h, opts) {
      const rgb = rgbOnce(opts.color || accent()) ?? '127, 184, 255';
      for (const l of layers) {
        ctx.fillStyle = `rgba(${rgb}, ${Math.min(1, l.alpha[mode === 'dark' ? 0 : 1] * opts.opacity)})`;
        ctx.beginPath();
        ctx.moveTo(0, h);
        for (let x = 0; x <= w; x += 8) ctx.lineTo(x, h * l.base + Math.sin((x / l.wave) * TAU + l.phase) * l.amp * opts.density);
        ctx.lineTo(w, h);
        ctx.closePath();
        ctx.fill();
      }
    },
  };
}

export function buildScene(kind: EffectKind, w: number, h: number, o: BgEffectOpts, mode: Mode, accent: () => string, rand: Rand = Math.random): Scene {
  if (kind === 'snow') return snowScene(w, h, o, mode, rand);
  if (kind === 'leaves') return leavesScene(w, h, o, mode, rand);
  return wavesScene(mode, accent);
}
