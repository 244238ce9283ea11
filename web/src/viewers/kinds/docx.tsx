// Word documents drawn by docx-preview: pages broken as the document says,
// with headers, footers, footnotes and embedded pictures. The body stays
// hidden until it is drawn, and what was drawn is cleaned before it shows.
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import type { ViewerProps } from '../registry';
import { type Load, LoadOverlay, cleanTree, fileBytes } from './office/loading';

export default function DocxViewer({ descriptor }: ViewerProps<'docx'>) {
  const styles = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<Load<true>>({ at: 'loading' });

  useEffect(() => {
    let live = true;
    const [s, b] = [styles.current!, body.current!];
    setState({ at: 'loading' });
    s.replaceChildren();
    b.replaceChildren();
    (async () => {
      const bytes = await fileBytes(descriptor.path);
      const { renderAsync } = await import('docx-preview');
      if (!live) return;
      await renderAsync(bytes, b, s, {
        className: 'docx', inWrapper: true, breakPages: true, ignoreLastRenderedPageBreak: false,
        renderHeaders: true, renderFooters: true, renderFootnotes: true, useBase64URL: true,
      });
      cleanTree(s);
      cleanTree(b);
      if (live) setState({ at: 'ready', value: true });
    })().catch((e: unknown) => live && setState({ at: 'error', message: errorText(e) }));
    return () => {
      live = false;
    };
  }, [descriptor.path]);

  return (
    <div className="doc-view docx-view" data-testid="docx-view">
      <LoadOverlay state={state} loading={t('워드 문서 불러오는 중…', 'Loading Word document…')}
        failed={t('워드 문서를 불러올 수 없습니다', 'Cannot load Word document')} />
      <div ref={styles} />
      <div ref={body} data-testid="docx-body" style={{ visibility: state.at === 'ready' ? 'visible' : 'hidden' }} />
    </div>
  );
}
