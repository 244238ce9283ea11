// The welcome tour: four slides with their key caps, moved through with the
// buttons or the arrow keys. However it closes, it is remembered as seen.
import { useCallback, useEffect, useRef, useState } from 'react';
import { tracePageStep } from '../../../../shell/trace';
import { t } from '../../../../i18n/lang';
import { KEYS } from '../../../../settings/stored';
import { setRaw } from '../../../../settings/storage';
import { useWindow } from '../../../services/context';
import { SLIDES, keyCapText } from '../../tour/slides';
import type { OverlayProps } from '../registry';
import '../../tour/tour.css';

function markSeen() {
  try {
    setRaw(KEYS.onboarded, '1');
  } catch {
    /* storage refused: the tour shows again next time */
  }
}

const LAST = SLIDES.length - 1;

export default function TourOverlay({ close }: OverlayProps<'tour'>) {
  const { ops, keymap } = useWindow();
  const box = useRef<HTMLDivElement>(null);
  const [at, setAt] = useState(0);
  const finish = useCallback(() => {
    markSeen();
    close();
  }, [close]);
  const step = (by: number) => setAt((i) => Math.max(0, Math.min(LAST, i + by)));

  // Every key is the tour's while it is open; none reaches the panels.
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      e.stopPropagation();
      if (e.key === 'Escape') finish();
      else if (e.key === 'Enter' || e.key === 'ArrowRight') step(1);
      else if (e.key === 'ArrowLeft') step(-1);
      else return;
      e.preventDefault();
    };
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) finish();
    };
    window.addEventListener('keydown', key, true);
    document.addEventListener('mousedown', down, true);
    return () => {
      window.removeEventListener('keydown', key, true);
      document.removeEventListener('mousedown', down, true);
    };
  }, [finish]);

  // After the listeners above: a window test may close the tour once it has heard this.
  useEffect(() => {
    tracePageStep('page-tour');
    return () => tracePageStep('page-tour-closed');
  }, []);

  const slide = SLIDES[at];
  const browsePlugins = () => {
    finish();
    ops.openOverlay({ kind: 'plugin-mgr', view: 'directory' });
  };

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog tour" role="dialog" aria-modal="true" aria-label={t('둘러보기', 'Tour')} data-slide={at}>
        <div className="tour-glyph" aria-hidden="true">{slide.glyph}</div>
        <h3>{t(...slide.title)}</h3>
        <p className="tour-text">{t(...slide.text)}</p>
        {slide.keys.length > 0 && (
          <div className="tour-keys">
            {slide.keys.map((cap, i) => <kbd key={i}>{keyCapText(cap, keymap)}</kbd>)}
          </div>
        )}
        <div className="tour-dots">
          {SLIDES.map((_, i) => <span key={i} className={i === at ? 'on' : undefined} />)}
        </div>
        <div className="tour-buttons">
          <button className="tour-skip" onClick={finish}>{t('건너뛰기', 'Skip')}</button>
          <span className="tour-gap" />
          {at > 0 && <button className="tour-back" onClick={() => step(-1)}>{t('이전', 'Back')}</button>}
          {at < LAST && <button className="primary tour-next" onClick={() => step(1)}>{t('다음', 'Next')}</button>}
          {at === LAST && (
            <>
              <button className="tour-plugins" onClick={browsePlugins}>{t('플러그인 살펴보기', 'Browse plugins')}</button>
              <button className="primary tour-start" onClick={finish}>{t('시작하기', 'Get started')}</button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
