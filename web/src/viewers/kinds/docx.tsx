// Word documents drawn by docx-preview: pages broken as the document says,
// with headers, footers, footnotes and embedded pictures. A document is
// drawn away from the page and cleaned before it shows: its markup through
// the sanitiser, its style sheets parsed and rebuilt inside a shadow root
// of the view's own (so no rule of the file reaches the page), its
// alternative-format chunks in frames that grant nothing.
import { useEffect, useRef, useState } from 'react';
import { safeSheet } from '../../cssGuard';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { frameDocument, sanitizeInPlace } from '../../sanitize';
import type { ViewerProps } from '../registry';
import { type Load, LoadOverlay, fileBytes } from './office/loading';

/** The view's own rules inside its shadow root: chunk frames span the page's width. */
const VIEW_SHEET = 'iframe.docx-chunk { display: block; width: 100%; min-height: 160px; border: 0; background: #fff; }';

/** The file's alternative-format chunks (HTML the library puts in frames) give way to marks, kept aside. */
function takeChunks(body: Element): string[] {
  return Array.from(body.querySelectorAll('iframe')).map((frame, n) => {
    const mark = document.createElement('div');
    mark.setAttribute('data-docx-chunk', String(n));
    frame.replaceWith(mark);
    return frame.srcdoc ?? '';
  });
}

/** Each chunk back in place, in a frame of no origin that runs and loads nothing. */
function putChunks(body: Element, chunks: string[]): void {
  for (const mark of Array.from(body.querySelectorAll('[data-docx-chunk]'))) {
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', '');
    frame.setAttribute('referrerpolicy', 'no-referrer');
    frame.className = 'docx-chunk';
    frame.srcdoc = frameDocument(chunks[Number(mark.getAttribute('data-docx-chunk'))] ?? '');
    mark.replaceWith(frame);
  }
}

/** The document's style sheets, parsed and rebuilt; what a file pasted into them stays inside the view. */
function takeStyles(...holders: Element[]): string {
  const sheets: string[] = [];
  for (const holder of holders) {
    for (const el of Array.from(holder.querySelectorAll('style'))) {
      sheets.push(safeSheet(el.textContent ?? '', ''));
      el.remove();
    }
  }
  return sheets.join('\n');
}

async function drawDocument(bytes: ArrayBuffer): Promise<{ sheet: string; body: HTMLElement }> {
  const { renderAsync } = await import('docx-preview');
  // Drawn into elements that belong to no page, so nothing of it loads before it is cleaned.
  const body = document.createElement('div');
  const styles = document.createElement('div');
  await renderAsync(bytes, body, styles, {
    className: 'docx', inWrapper: true, breakPages: true, ignoreLastRenderedPageBreak: false,
    renderHeaders: true, renderFooters: true, renderFootnotes: true, useBase64URL: true, ignoreFonts: true,
  });
  const chunks = takeChunks(body);
  const sheet = takeStyles(styles, body);
  sanitizeInPlace(body);
  putChunks(body, chunks);
  return { sheet, body };
}

export default function DocxViewer({ descriptor }: ViewerProps<'docx'>) {
  const host = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<Load<true>>({ at: 'loading' });

  useEffect(() => {
    let live = true;
    const el = host.current!;
    const shadow = el.shadowRoot ?? el.attachShadow({ mode: 'open' });
    setState({ at: 'loading' });
    shadow.replaceChildren();
    (async () => {
      const bytes = await fileBytes(descriptor.path);
      const drawn = await drawDocument(bytes);
      if (!live) return;
      const own = document.createElement('style');
      own.textContent = VIEW_SHEET;
      const sheet = document.createElement('style');
      sheet.textContent = drawn.sheet;
      shadow.replaceChildren(own, sheet, drawn.body);
      setState({ at: 'ready', value: true });
    })().catch((e: unknown) => live && setState({ at: 'error', message: errorText(e) }));
    return () => {
      live = false;
    };
  }, [descriptor.path]);

  return (
    <div className="doc-view docx-view" data-testid="docx-view">
      <LoadOverlay state={state} loading={t('워드 문서 불러오는 중…', 'Loading Word document…')}
        failed={t('워드 문서를 불러올 수 없습니다', 'Cannot load Word document')} />
      <div ref={host} className="docx-host" data-testid="docx-body" style={{ visibility: state.at === 'ready' ? 'visible' : 'hidden' }} />
    </div>
  );
}
