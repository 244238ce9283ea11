// The one frame every file is viewed in: the F3 overlay of the main window
// (modal, over a dimmed backdrop) and the whole of a stand-alone viewer
// window. Its header holds the name, navigation among siblings, the view's
// own controls and closing; its body the kind's view from the registry. It
// owns Escape and F3 while open and guards unsaved edits of editing views.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { tp } from '../i18n/lang';
import { TEXTS } from '../i18n/texts';
import { guardWindowClose } from './closeGuard';
import { FrameProvider, type ViewerFrame, UNSAVED_CLOSE, askYesNo, onWindowKey } from './frame';
import type { ViewerNav } from './nav';
import { ViewerBody, bodyLayout, preloadShellViews } from './registry';
import type { ViewerDescriptor } from './routing';
import './viewer.css';

export interface ViewerShellProps {
  descriptor: ViewerDescriptor;
  nav?: ViewerNav;
  standalone?: boolean;
  autoplay?: boolean;
  loop?: boolean;
  onClose(): void;
}


/** Escape that a view handles itself: a search field holding a query, or a marked prompt. */
function viewOwnsEscape(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== 'function') return false;
  if (el.closest('[data-own-escape]')) return true;
  return el instanceof HTMLInputElement && el.dataset.viewerSearch !== undefined && el.value !== '';
}

export function ViewerShell({ descriptor, nav, standalone = false, autoplay, loop, onClose }: ViewerShellProps) {
  const [slot, setSlot] = useState<HTMLElement | null>(null);
  const dirty = useRef(false);
  const mayDiscard = useCallback(() => !dirty.current || askYesNo(UNSAVED_CLOSE()), []);
  const close = useCallback(() => {
    if (!mayDiscard()) return;
    dirty.current = false;  // given up: the window's own close must not ask again
    onClose();
  }, [mayDiscard, onClose]);
  // Closing the window that holds the viewer asks the same question.
  useEffect(() => guardWindowClose(() => dirty.current), []);
  const frame = useMemo<ViewerFrame>(() => ({ slot, setDirty: (d) => { dirty.current = d; }, mayDiscard }), [slot, mayDiscard]);

  // Moving away is closing this file: the same guard.
  const guardedNav = useMemo<ViewerNav | undefined>(() => nav && {
    ...nav,
    go: (step) => mayDiscard() && nav.go(step),
    sync: (path, open) => (!open || mayDiscard()) && nav.sync(path, open),
  }, [nav, mayDiscard]);

  // The shell's other views load once this file's own view has arrived.
  useEffect(() => {
    void preloadShellViews(descriptor.kind);
  }, [descriptor.kind]);
  useEffect(() => onWindowKey((e) => {
    if (e.key === 'Escape') {
      if (viewOwnsEscape(e.target)) return;
      e.preventDefault();
      e.stopPropagation();
      close();
    } else if (e.key === 'F3' && !e.ctrlKey) {
      e.preventDefault();
      e.stopPropagation();
      close();
    }
  }), [close]);

  const shell = (
    <section className={`viewer-shell${standalone ? ' standalone' : ''}`} data-kind={descriptor.kind} data-testid="viewer"
      onMouseDown={(e) => e.stopPropagation()}>
      <header className="viewer-head">
        <strong className="viewer-name" data-testid="viewer-name" title={descriptor.path}>{descriptor.name}</strong>
        {guardedNav && guardedNav.total > 1 && (
          <span className="viewer-nav">
            <button type="button" title={tp(['이전 파일', 'Previous file'])} disabled={!guardedNav.hasPrev}
              data-testid="viewer-prev" onClick={() => guardedNav.go(-1)}>‹ {tp(TEXTS.viewerPrev)}</button>
            <span data-testid="viewer-pos">{guardedNav.index + 1} / {guardedNav.total}</span>
            <button type="button" title={tp(['다음 파일', 'Next file'])} disabled={!guardedNav.hasNext}
              data-testid="viewer-next" onClick={() => guardedNav.go(1)}>{tp(TEXTS.viewerNext)} ›</button>
          </span>
        )}
        <span className="viewer-controls" ref={setSlot} />
        <button type="button" className="viewer-close" data-testid="viewer-close" onClick={close}>{tp(['닫기 (Esc)', 'Close (Esc)'])}</button>
      </header>
      <div className={`viewer-body ${bodyLayout(descriptor.kind)}`} data-testid="viewer-body">
        <FrameProvider value={frame}>
          <ViewerBody descriptor={descriptor} nav={guardedNav} standalone={standalone} autoplay={autoplay} loop={loop}
            onDirty={frame.setDirty} />
        </FrameProvider>
      </div>
    </section>
  );
  if (standalone) return shell;
  return (
    <div className="viewer-backdrop" data-testid="viewer-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      {shell}
    </div>
  );
}
