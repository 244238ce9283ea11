// Start of a stand-alone viewer window: the file from the query, siblings
// handed over by the opener, and the viewer shell for the current entry.

import { StrictMode, useEffect, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { win } from '../api/desktop';
import { shownErrorText } from '../i18n/backendText';
import { tp } from '../i18n/lang';
import { PRODUCT_NAME, TEXTS } from '../i18n/texts';
import type { Settings } from '../settings/settings';
import { listNav, type SiblingEntry } from '../viewers/nav';
import { resolveViewer, type ViewerDescriptor } from '../viewers/routing';
import { ViewerShell } from '../viewers/ViewerShell';
import { applyThemeAndSettings, installPageBasics } from './common';
import { keepInstalledUiFonts } from '../theme/fonts';
import { takeSiblings } from '../viewers/viewerWindow';

export interface ViewerWindowStart { list: SiblingEntry[]; index: number }

export function readViewerWindowQuery(search: string): ViewerWindowStart {
  const q = new URLSearchParams(search);
  const single = { path: q.get('path') ?? '', name: q.get('name') ?? '' };
  const sib = takeSiblings(q.get('sib'));
  return sib ?? { list: [single], index: 0 };
}

type Shown = { state: 'loading' } | { state: 'ready'; descriptor: ViewerDescriptor } | { state: 'error'; text: string };

export function ViewerWindow({ start, settings }: { start: ViewerWindowStart; settings: Settings }) {
  const [index, setIndex] = useState(start.index);
  const [position, setPosition] = useState(start.index);
  const [shown, setShown] = useState<Shown>({ state: 'loading' });
  const entry = start.list[index];

  useEffect(() => {
    let live = true;
    document.title = entry.name || PRODUCT_NAME;
    setShown({ state: 'loading' });
    resolveViewer(entry.path, entry.name).then((descriptor) => {
      if (!live) return;
      if (descriptor.name) document.title = descriptor.name;
      setShown({ state: 'ready', descriptor });
    }, (e: unknown) => live && setShown({ state: 'error', text: shownErrorText(e) }));
    return () => {
      live = false;
    };
  }, [entry]);

  const nav = useMemo(() => listNav(start.list, position, (i) => {
    setIndex(i);
    setPosition(i);
  }, setPosition), [start.list, position]);

  if (shown.state === 'loading') return <p className="loading-note" data-testid="viewer-loading">{tp(TEXTS.loading)}</p>;
  if (shown.state === 'error') return <p className="error-note" data-testid="viewer-error">{shown.text}</p>;
  return (
    <ViewerShell descriptor={shown.descriptor} nav={nav} standalone autoplay={settings.previewAutoplay}
      loop={settings.previewLoop} onClose={() => void win.close()} />
  );
}

export function startViewerWindowPage(): void {
  const settings = applyThemeAndSettings();
  keepInstalledUiFonts();
  void installPageBasics(false);
  const start = readViewerWindowQuery(window.location.search);
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <ViewerWindow start={start} settings={settings} />
    </StrictMode>,
  );
}
