// The viewer shell: the descriptor's kind and name, navigation among
// siblings, closing, and the kind's viewer from the registry.

import { tp } from '../i18n/lang';
import { TEXTS } from '../i18n/texts';
import type { ViewerNav } from './nav';
import { ViewerBody } from './registry';
import type { ViewerDescriptor } from './routing';

export interface ViewerShellProps {
  descriptor: ViewerDescriptor;
  nav?: ViewerNav;
  standalone?: boolean;
  autoplay?: boolean;
  loop?: boolean;
  onClose(): void;
}

export function ViewerShell({ descriptor, nav, standalone, autoplay, loop, onClose }: ViewerShellProps) {
  return (
    <section className="viewer-shell" data-kind={descriptor.kind}>
      <header className="viewer-head">
        <strong data-testid="viewer-name">{descriptor.name}</strong>
        <span data-testid="viewer-kind">{descriptor.kind}</span>
        {nav && (
          <span className="viewer-nav">
            <button type="button" disabled={!nav.hasPrev} onClick={() => nav.go(-1)}>{tp(TEXTS.viewerPrev)}</button>
            <span data-testid="viewer-pos">{nav.index + 1} / {nav.total}</span>
            <button type="button" disabled={!nav.hasNext} onClick={() => nav.go(1)}>{tp(TEXTS.viewerNext)}</button>
          </span>
        )}
        <button type="button" onClick={onClose}>{tp(TEXTS.viewerClose)}</button>
      </header>
      <ViewerBody descriptor={descriptor} nav={nav} standalone={standalone} autoplay={autoplay} loop={loop} />
    </section>
  );
}
