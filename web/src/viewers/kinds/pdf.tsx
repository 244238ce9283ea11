// PDF documents drawn by pdf.js in the page, in every host (the web view's
// own reader cannot run under the local-file sandbox): the pages stacked for
// scrolling, fitted to the width or zoomed in steps of 1.25 (buttons or
// Ctrl+wheel), each drawn as it comes near the view. Only the pages' pictures
// are drawn: a document's scripts, links and forms never reach the page.
import { useEffect, useRef, useState } from 'react';
import type { PDFDocumentProxy, RenderTask } from 'pdfjs-dist';
import { fileUrl } from '../../api';
import { t } from '../../i18n/lang';
import { tracePageStep } from '../../shell/trace';
import { HeaderControls } from '../frame';
import type { ViewerProps } from '../registry';
import { useElementSize } from '../useElementSize';
import { type Zoom, fitWidthScale, zoomLabel, zoomStep } from '../zoom';

/** Room around and between the pages. */
const GAP = 12;
/** Pages this far above or below the view are drawn ahead. */
const AHEAD = 600;

interface Size { w: number; h: number }
type Opened = { doc: PDFDocumentProxy; first: Size } | { error: string } | null;

export default function PdfViewer({ descriptor, preview }: ViewerProps<'pdf'>) {
  const [opened, setOpened] = useState<Opened>(null);
  const [zoom, setZoom] = useState<Zoom>('fit');
  const area = useRef<HTMLDivElement>(null);
  const body = useElementSize(area, null);

  useEffect(() => {
    let live = true;
    let destroy = () => undefined as unknown;
    setOpened(null);
    import('../../render/pdfPage').then(async ({ openPdf }) => {
      const task = openPdf(fileUrl(descriptor.path));
      destroy = () => task.destroy();
      if (!live) return destroy();
      const doc = await task.promise;
      const v = (await doc.getPage(1)).getViewport({ scale: 1 });
      if (live) setOpened({ doc, first: { w: v.width, h: v.height } });
    }).catch((e: unknown) => live && setOpened({ error: e instanceof Error ? e.message : String(e) }));
    return () => {
      live = false;
      void destroy();
    };
  }, [descriptor.path]);

  const doc = opened && 'doc' in opened ? opened : null;
  const fit = doc ? fitWidthScale(doc.first.w, body, GAP) : 1;
  const scale = zoom === 'fit' ? fit : zoom;
  const step = (dir: 1 | -1) => setZoom((z) => zoomStep(z, fit, dir));

  useEffect(() => {
    // React's wheel listener is passive; the page's own zoom needs a real preventDefault.
    // The quick preview zooms its whole body instead.
    const el = area.current;
    if (!el || preview) return;
    const wheel = (e: WheelEvent) => {
      if (!(e.ctrlKey || e.metaKey)) return;
      e.preventDefault();
      e.stopPropagation();
      setZoom((z) => zoomStep(z, fit, e.deltaY < 0 ? 1 : -1));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, [fit, preview]);

  return (
    <>
      {doc && (
        <HeaderControls>
          <span className="viewer-note" data-testid="pdf-pages">{t('{n}쪽', '{n} pages', { n: doc.doc.numPages })}</span>
          <button type="button" data-testid="zoom-out" onClick={() => step(-1)}>−</button>
          <span className="viewer-note" data-testid="zoom-note">{zoomLabel(zoom, t('맞춤', 'Fit'))}</span>
          <button type="button" data-testid="zoom-in" onClick={() => step(1)}>＋</button>
          <button type="button" onClick={() => setZoom(1)}>100%</button>
          <button type="button" onClick={() => setZoom('fit')}>{t('맞춤', 'Fit')}</button>
        </HeaderControls>
      )}
      <div ref={area} className="viewer-pdf" data-testid="viewer-pdf" data-scale={scale.toFixed(3)}>
        {opened === null && <div className="viewer-note doc-plain">{t('불러오는 중…', 'Loading…')}</div>}
        {opened && 'error' in opened && (
          <div className="viewer-error" data-testid="pdf-error">{t('PDF를 열 수 없습니다', 'Cannot open PDF')}: {opened.error}</div>
        )}
        {doc && Array.from({ length: doc.doc.numPages }, (_, i) => (
          <PdfPage key={i} doc={doc.doc} number={i + 1} guess={doc.first} scale={scale} root={area} />
        ))}
      </div>
    </>
  );
}

/** One page: a box of its size at the scale, its picture drawn while near the view. */
function PdfPage({ doc, number, guess, scale, root }: {
  doc: PDFDocumentProxy; number: number; guess: Size; scale: number; root: React.RefObject<HTMLDivElement | null>;
}) {
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [near, setNear] = useState(false);
  const [size, setSize] = useState<Size | null>(null);

  useEffect(() => {
    const el = box.current;
    if (!el || typeof IntersectionObserver === 'undefined') {
      setNear(true);
      return;
    }
    const io = new IntersectionObserver((seen) => setNear(seen.some((s) => s.isIntersecting)),
      { root: root.current, rootMargin: `${AHEAD}px 0px` });
    io.observe(el);
    return () => io.disconnect();
  }, [root]);

  useEffect(() => {
    const c = canvas.current;
    if (!near || !c) return;
    let live = true;
    let task: RenderTask | null = null;
    void doc.getPage(number).then((page) => {
      if (!live) return;
      const own = page.getViewport({ scale: 1 });
      setSize({ w: own.width, h: own.height });
      const dpr = window.devicePixelRatio || 1;
      const viewport = page.getViewport({ scale: scale * dpr });
      c.width = Math.max(1, Math.round(viewport.width));
      c.height = Math.max(1, Math.round(viewport.height));
      task = page.render({ canvas: c, viewport });
      return task.promise.then(() => {
        if (live) tracePageStep('page-pdf-page', () => ({ page: number, width: c.width, height: c.height }));
      });
    }).catch(() => undefined);  // cancelled or damaged: the page stays blank
    return () => {
      live = false;
      task?.cancel();
    };
  }, [near, doc, number, scale]);

  const s = size ?? guess;
  return (
    <div ref={box} className="viewer-pdf-page" data-testid="pdf-page" style={{ width: s.w * scale, height: s.h * scale }}>
      <canvas ref={canvas} style={{ width: '100%', height: '100%' }} />
    </div>
  );
}
