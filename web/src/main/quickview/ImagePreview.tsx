// A picture in the quick preview: fitted to the body, zoomed by the tools or
// Ctrl + wheel, turned by quarter turns; or, with the scroll view on, the
// folder's pictures from this one on, stacked (the switch the viewer shares).
import { useEffect, useState } from 'react';
import { fileUrl } from '../../api';
import { t } from '../../i18n/lang';
import { useElementSize } from '../../viewers/useElementSize';
import { ScrollView, useScrollViewSwitch } from '../../viewers/scrollView';
import { fitFactor, rotatedBox } from '../../viewers/zoom';

const MARGIN = 24;

/** Zoom 1 is "fit"; every change stays within [0.25, 8]. */
export const clampZoom = (z: number) => Math.min(8, Math.max(0.25, z));

/** The scale of a picture of w×h (turned when the rotation is a quarter turn) in a body of bw×bh, and its box with the margin. */
export function imageScale(w: number, h: number, rotation: number, bw: number, bh: number, zoom: number) {
  const turned = rotatedBox({ w, h }, 1, rotation);
  const scale = fitFactor(turned, { w: Math.max(1, bw - MARGIN), h: Math.max(1, bh - MARGIN) }) * zoom;
  const box = rotatedBox({ w, h }, scale, rotation);
  return { scale, boxW: box.w + MARGIN, boxH: box.h + MARGIN };
}

type Picture = { path: string; name: string };

export interface ImagePreviewProps {
  path: string;
  name: string;
  area: React.RefObject<HTMLDivElement | null>;
  /** The folder's pictures in the panel's order; the scroll view starts at this one. */
  pictures?: readonly Picture[];
}

// The cursor stays where it is while the scroll view runs: moving it would
// start the preview, and the stack, again at another picture.
const stayPut = () => undefined;

export function ImagePreview({ path, name, area, pictures }: ImagePreviewProps) {
  const [scrollOn, setScrollOn] = useScrollViewSwitch();
  const at = pictures ? pictures.findIndex((p) => p.path === path) : -1;
  const list = at >= 0 ? pictures!.slice(at) : null;
  const [zoom, setZoom] = useState(1);
  const [rotation, setRotation] = useState(0);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const [failed, setFailed] = useState(false);
  const body = useElementSize(area, { w: 1, h: 1 }, [area]);

  useEffect(() => {
    const el = area.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (!e.ctrlKey) return;
      e.preventDefault();
      setZoom((z) => clampZoom(Math.round(z * (e.deltaY < 0 ? 1.15 : 1 / 1.15) * 100) / 100));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, [area]);

  const fitted = natural ? imageScale(natural.w, natural.h, rotation, body.w, body.h, zoom) : null;
  const label = zoom === 1 ? t('맞춤', 'Fit') : `${Math.round((fitted?.scale ?? zoom) * 100)}%`;
  const actual = () => {
    if (!fitted) return;
    setZoom(clampZoom(zoom / fitted.scale));
  };
  const toggle = list && (
    <button type="button" className={scrollOn ? 'on' : ''} data-testid="qv-scrollview" onClick={() => setScrollOn(!scrollOn)}
      title={t('스크롤뷰 — 이미지를 세로로 이어 보기 (웹툰)', 'Scroll view — images stacked vertically (webtoon)')}>⧉</button>
  );
  if (list && scrollOn) {
    return (
      <div className="qv-image qv-scroll">
        <div className="qv-tools">{toggle}</div>
        <ScrollView list={list} onTop={stayPut} />
      </div>
    );
  }
  if (failed) return <div className="qv-note">{t('그림을 불러올 수 없습니다', 'Cannot load the picture')}</div>;
  return (
    <div className="qv-image">
      <div className="qv-tools">
        {toggle}
        <button type="button" onClick={() => setZoom((z) => clampZoom(z / 1.25))}>−</button>
        <span className="qv-zoom">{label}</span>
        <button type="button" onClick={() => setZoom((z) => clampZoom(z * 1.25))}>＋</button>
        <button type="button" onClick={actual}>100%</button>
        <button type="button" onClick={() => setZoom(1)}>{t('맞춤', 'Fit')}</button>
        <button type="button" title={t('90° 회전', 'Rotate 90°')} onClick={() => setRotation((r) => (r + 90) % 360)}>⟳</button>
      </div>
      <div className="qv-image-box" style={fitted ? { width: fitted.boxW, height: fitted.boxH } : undefined}>
        <img src={fileUrl(path)} alt={name} data-testid="qv-image"
          style={fitted && natural ? {
            width: natural.w * fitted.scale, height: natural.h * fitted.scale, transform: `translate(-50%, -50%) rotate(${rotation}deg)`,
          } : { visibility: 'hidden' }}
          onLoad={(e) => setNatural({ w: e.currentTarget.naturalWidth || 1, h: e.currentTarget.naturalHeight || 1 })}
          onError={() => setFailed(true)} />
      </div>
    </div>
  );
}
