// Pictures: fit, zoom and rotation, SVG also as source, and the scroll view
// that stacks the following images of the folder for continuous reading.
import { useEffect, useRef, useState } from 'react';
import { fileUrl } from '../../api';
import { t } from '../../i18n/lang';
import { extOf } from '../extensions';
import { HeaderControls, ctrlKey, onWindowKey, typingTarget } from '../frame';
import { lazyView } from '../../app/lazyView';
import type { ViewerProps } from '../registry';
import { useElementSize } from '../useElementSize';
import { type Zoom, fitFactor, rotatedBox, zoomLabel, zoomStep } from '../zoom';
import { ScrollView, scrollList, useScrollViewSwitch } from '../scrollView';

/** An SVG's source, shown by the code view. */
const SourceView = lazyView<ViewerProps<'code'>>(() => import('./code'));

export default function ImageViewer({ descriptor, nav }: ViewerProps<'image'>) {
  const { path, name } = descriptor;
  const svg = extOf(name) === 'svg';
  const [source, setSource] = useState(false);
  const [zoom, setZoom] = useState<Zoom>('fit');
  const [rotation, setRotation] = useState(0);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const [scrollOn, setScrollOn] = useScrollViewSwitch();
  const area = useRef<HTMLDivElement>(null);
  const reached = useRef(path);
  const list = source ? null : scrollList(nav, path);
  const scrolling = scrollOn && list !== null;
  const normal = !source && !scrolling;
  const body = useElementSize(area, null, [scrolling, source]);


  const fit = fitFactor(natural, body);
  const step = (dir: 1 | -1) => setZoom((z) => zoomStep(z, fit, dir));

  useEffect(() => onWindowKey((e) => {
    if (!normal || typingTarget(e.target) || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === 'r' || e.key === 'R') {
      e.preventDefault();
      e.stopPropagation();
      setRotation((r) => (r + 90) % 360);
    } else if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !e.shiftKey && nav) {
      const el = area.current;
      if (el && el.scrollWidth > el.clientWidth) return; // the arrows scroll the wide picture
      e.preventDefault();
      e.stopPropagation();
      const dir = e.key === 'ArrowLeft' ? -1 : 1;
      if (dir < 0 ? nav.hasPrev : nav.hasNext) nav.go(dir);
    }
  }), [normal, nav]);

  function toggleScroll(on: boolean) {
    setScrollOn(on);
    // Normal view goes on with the image the reader had reached.
    if (!on && reached.current !== path) nav?.sync(reached.current, true);
  }

  function wheel(e: React.WheelEvent) {
    if (!normal || !(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    step(e.deltaY < 0 ? 1 : -1);
  }
  useEffect(() => {
    // React's wheel listener is passive; the page's own zoom needs a real preventDefault.
    const el = area.current;
    if (!el) return;
    const block = (e: WheelEvent) => normal && (e.ctrlKey || e.metaKey) && e.preventDefault();
    el.addEventListener('wheel', block, { passive: false });
    return () => el.removeEventListener('wheel', block);
  }, [normal]);

  return (
    <>
      <HeaderControls>
        {list && (
          <button type="button" className={`viewer-icon${scrollOn ? ' on' : ''}`} data-testid="viewer-scrollview"
            title={t('스크롤뷰 — 이미지를 세로로 이어 보기 (웹툰)', 'Scroll view — images stacked vertically (webtoon)')}
            onClick={() => toggleScroll(!scrollOn)}>⧉</button>
        )}
        {normal && (
          <>
            <button type="button" data-testid="zoom-out" onClick={() => step(-1)}>−</button>
            <span className="viewer-note" data-testid="zoom-note">{zoomLabel(zoom, t('맞춤', 'Fit'))}</span>
            <button type="button" data-testid="zoom-in" onClick={() => step(1)}>＋</button>
            <button type="button" onClick={() => setZoom(1)}>100%</button>
            <button type="button" onClick={() => setZoom('fit')}>{t('맞춤', 'Fit')}</button>
            <button type="button" title={t('90° 회전 (R)', 'Rotate 90° (R)')} data-testid="rotate"
              onClick={() => setRotation((r) => (r + 90) % 360)}>⟳</button>
          </>
        )}
        {svg && (
          <button type="button" data-testid="svg-source" onClick={() => setSource(!source)}>
            {source ? t('이미지', 'Image') : t('소스', 'Source')}
          </button>
        )}
      </HeaderControls>
      {source && <SourceView descriptor={{ kind: 'code', path, name, ext: 'svg' }} />}
      {scrolling && <ScrollView list={list} onTop={(p) => {
        reached.current = p;
        nav?.sync(p, false);
      }} />}
      {normal && (
        <div ref={area} className="viewer-image-area" onWheel={wheel}>
          <Picture src={fileUrl(path)} zoom={zoom} rotation={rotation} natural={natural} body={body} onNatural={setNatural} />
        </div>
      )}
    </>
  );
}

function Picture({ src, zoom, rotation, natural, body, onNatural }: {
  src: string; zoom: Zoom; rotation: number; natural: { w: number; h: number } | null; body: { w: number; h: number } | null;
  onNatural(n: { w: number; h: number }): void;
}) {
  const load = (e: React.SyntheticEvent<HTMLImageElement>) => {
    const img = e.currentTarget;
    if (!natural && img.naturalWidth > 0) onNatural({ w: img.naturalWidth, h: img.naturalHeight });
  };
  if (zoom === 'fit' || !natural) {
    const turned = rotation % 180 !== 0 && natural && body;
    // Turned sideways, the picture must fit the body with its sides swapped.
    const style: React.CSSProperties = turned
      ? { maxWidth: body.h, maxHeight: body.w, transform: `rotate(${rotation}deg)` }
      : { maxWidth: '100%', maxHeight: '100%', transform: `rotate(${rotation}deg)` };
    return <div className="viewer-fit"><img src={src} alt="" draggable={false} style={style} onLoad={load} data-testid="viewer-image" /></div>;
  }
  const box = rotatedBox(natural, zoom, rotation);
  return (
    <div className="viewer-zoom-box" style={{ width: box.w, height: box.h }} data-testid="zoom-box">
      <img src={src} alt="" draggable={false} onLoad={load} data-testid="viewer-image" style={{
        width: natural.w * zoom, height: natural.h * zoom, left: (box.w - natural.w * zoom) / 2, top: (box.h - natural.h * zoom) / 2,
        transform: `rotate(${rotation}deg)`,
      }} />
    </div>
  );
}
