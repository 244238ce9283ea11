// An overlay view that loads on first use: while its code is on the way the
// window shows a loading note in the overlay's place. Features name their
// views with it beside the window's own.
import type { ComponentType } from 'react';
import { type LazyView, lazyView } from '../../../app/lazyView';
import { tp } from '../../../i18n/lang';
import { TEXTS } from '../../../i18n/texts';

/** What an overlay opened before its code has arrived shows meanwhile. */
function OverlayLoading() {
  return (
    <div className="dialog-backdrop">
      <div className="dialog loading-note" role="status" data-testid="overlay-loading">{tp(TEXTS.loading)}</div>
    </div>
  );
}

export const overlayView = <P extends object>(load: () => Promise<{ default: ComponentType<P> }>): LazyView<P> =>
  lazyView(load, <OverlayLoading />);
