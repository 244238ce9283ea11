// PureRef boards: the back end opens the board and serves its pictures; the
// scene is laid out here with each item's transform and panned and zoomed as
// one. Closing the view (or moving to another board) closes the board there.
import { useEffect, useRef, useState } from 'react';
import { api, purImgUrl } from '../../api';
import { type BuiltScene, buildScene } from '../../board/purScene';
import type { Box } from '../../board/purlayout';
import type { PurBoard } from '../../board/purTypes';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { HeaderControls } from '../frame';
import type { ViewerProps } from '../registry';

type State = { at: 'loading' } | { at: 'ready'; items: number; images: number } | { at: 'failed'; text: string };
interface View { x: number; y: number; s: number }

const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

/** The view that shows `box` at 95 % of the area, centred. */
export function fitView(box: Box, areaW: number, areaH: number): View {
  const s = 0.95 * Math.min(areaW / Math.max(box.w, 1e-9), areaH / Math.max(box.h, 1e-9));
  return { s, x: areaW / 2 - (box.x + box.w / 2) * s, y: areaH / 2 - (box.y + box.h / 2) * s };
}

/** Zooms by `factor` keeping the point (px, py) of the area where it is. */
export function zoomAt(v: View, factor: number, px: number, py: number): View {
  return { s: v.s * factor, x: px - (px - v.x) * factor, y: py - (py - v.y) * factor };
}

export default function PurViewer({ descriptor }: ViewerProps<'pur'>) {
  const area = useRef<HTMLDivElement>(null);
  const scene = useRef<HTMLDivElement>(null);
  const built = useRef<BuiltScene | null>(null);
  const view = useRef<View>({ x: 0, y: 0, s: 1 });
  const settle = useRef<number | undefined>(undefined);
  const [state, setState] = useState<State>({ at: 'loading' });

  const show = (v: View) => {
    view.current = v;
    const el = scene.current;
    if (!el) return;
    el.style.transform = `translate(${v.x}px, ${v.y}px) scale(${v.s})`;
    // Marked for fast transforms while moving, unmarked once it rests.
    el.style.willChange = 'transform';
    window.clearTimeout(settle.current);
    settle.current = window.setTimeout(() => {
      el.style.willChange = '';
    }, 200);
  };
  const fitTo = (box: Box | null) => {
    const el = area.current;
    if (box && el) show(fitView(box, el.clientWidth, el.clientHeight));
  };

  useEffect(() => {
    let live = true;
    let token: number | null = null;
    setState({ at: 'loading' });
    (async () => {
      const board = await api.openPur(descriptor.path) as PurBoard;
      if (!live) {
        void api.closePur(board.token).catch(() => undefined);
        return;
      }
      token = board.token;
      await nextFrame();
      if (!live || !scene.current) return;
      const made = await buildScene(board, scene.current, (id) => purImgUrl(String(board.token), id), () => live);
      if (!made || !live) return;
      built.current = made;
      const r = board.scene_rect;
      fitTo(r ? { x: r[0], y: r[1], w: r[2], h: r[3] } : made.bounds);
      setState({ at: 'ready', items: board.items.length, images: made.images });
    })().catch((e: unknown) => live && setState({ at: 'failed', text: errorText(e) }));
    return () => {
      live = false;
      if (token !== null) void api.closePur(token).catch(() => undefined);
      scene.current?.replaceChildren();
      built.current = null;
    };
  }, [descriptor.path]);

  useEffect(() => {
    const el = area.current;
    if (!el) return;
    // React's wheel listener is passive; zooming needs a real preventDefault.
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      const r = el.getBoundingClientRect();
      show(zoomAt(view.current, e.deltaY < 0 ? 1.1 : 1 / 1.1, e.clientX - r.left, e.clientY - r.top));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, []);

  function drag(e: React.MouseEvent) {
    if (e.button !== 0 && e.button !== 1) return;
    e.preventDefault();
    let last = { x: e.clientX, y: e.clientY };
    const move = (m: MouseEvent) => {
      show({ ...view.current, x: view.current.x + m.clientX - last.x, y: view.current.y + m.clientY - last.y });
      last = { x: m.clientX, y: m.clientY };
    };
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  }

  const zoomCentre = (factor: number) => {
    const el = area.current;
    if (el) show(zoomAt(view.current, factor, el.clientWidth / 2, el.clientHeight / 2));
  };

  return (
    <>
      {state.at === 'ready' && (
        <HeaderControls>
          <span className="viewer-note" data-testid="pur-status">
            {`${state.items}${t('개 항목', ' items')} · ${state.images}${t('이미지', ' images')}`}
          </span>
          <button type="button" data-testid="pur-zoom-out" onClick={() => zoomCentre(1 / 1.25)}>−</button>
          <button type="button" data-testid="pur-zoom-in" onClick={() => zoomCentre(1.25)}>＋</button>
          <button type="button" data-testid="pur-fit" onClick={() => fitTo(built.current?.bounds ?? null)}>{t('맞춤', 'Fit')}</button>
        </HeaderControls>
      )}
      <div ref={area} className="viewer-pur" data-testid="viewer-pur" onMouseDown={drag}>
        <div ref={scene} className="pur-scene" data-testid="pur-scene" />
        {state.at === 'loading' && (
          <div className="viewer-overlay">
            <p className="loading-note">{t('보드 불러오는 중…', 'Loading board…')}</p>
            <progress />
          </div>
        )}
        {state.at === 'failed' && (
          <p className="error-note viewer-overlay" data-testid="viewer-failed">
            {t('.pur 보드를 불러올 수 없습니다', 'Cannot load .pur board')}: {state.text}
          </p>
        )}
      </div>
    </>
  );
}
