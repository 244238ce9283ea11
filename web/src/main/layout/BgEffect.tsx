// The background animation: one full-window canvas over the content that
// takes no pointer input. It follows the stored theme state, re-read after
// every application of it.
import { useEffect, useRef, useState } from 'react';
import { THEME_APPLIED_EVENT } from '../../theme/apply';
import { type EffectKind, MAX_STEP_S, type Mode, type Scene, buildScene, effectOpts } from '../../theme/bgScene';
import { loadThemeState } from '../../theme/state';

interface Look { kind: EffectKind | 'none'; mode: Mode; density: number }

const modeNow = (): Mode => (document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light');
const accentNow = () => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim();

function readLook(): Look {
  const s = loadThemeState();
  return { kind: s.bgEffect ?? 'none', mode: modeNow(), density: effectOpts(s.bgEffectOpts).density };
}

export function BgEffect() {
  const [look, setLook] = useState(readLook);
  useEffect(() => {
    const reread = () => setLook((old) => {
      const next = readLook();
      return old.kind === next.kind && old.mode === next.mode && old.density === next.density ? old : next;
    });
    window.addEventListener(THEME_APPLIED_EVENT, reread);
    return () => window.removeEventListener(THEME_APPLIED_EVENT, reread);
  }, []);
  if (look.kind === 'none') return null;
  return <EffectCanvas kind={look.kind} mode={look.mode} density={look.density} />;
}

function EffectCanvas({ kind, mode, density }: { kind: EffectKind; mode: Mode; density: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext('2d');
    if (!el || !ctx) return;
    let opts = effectOpts(loadThemeState().bgEffectOpts);
    const onApplied = () => {
      opts = effectOpts(loadThemeState().bgEffectOpts);
    };
    const size = () => {
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      el.width = Math.round(window.innerWidth * ratio);
      el.height = Math.round(window.innerHeight * ratio);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    size();
    const scene: Scene = buildScene(kind, window.innerWidth, window.innerHeight, opts, mode, accentNow);
    let last = performance.now();
    let frame = 0;
    const tick = (now: number) => {
      const dt = Math.min(MAX_STEP_S, Math.max(0, (now - last) / 1000));
      last = now;
      const w = window.innerWidth;
      const h = window.innerHeight;
      scene.step(dt, w, h, opts);
      ctx.clearRect(0, 0, w, h);
      scene.draw(ctx, w, h, opts);
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    window.addEventListener('resize', size);
    window.addEventListener(THEME_APPLIED_EVENT, onApplied);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', size);
      window.removeEventListener(THEME_APPLIED_EVENT, onApplied);
    };
  }, [kind, mode, density]);
  return <canvas ref={canvas} className="bg-effect" data-effect={kind} aria-hidden="true" />;
}
