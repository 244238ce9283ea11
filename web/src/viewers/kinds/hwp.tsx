// HWP and HWPX documents: every page drawn as SVG by the renderer, cleaned
// of scripts, event handlers and javascript: addresses, stacked.
import { t } from '../../i18n/lang';
import type { ViewerProps } from '../registry';
import { cleanPage, hwpPages } from './office/hwpRenderer';
import { LoadOverlay, useLoaded } from './office/loading';

export default function HwpViewer({ descriptor }: ViewerProps<'hwp'>) {
  const state = useLoaded<string[]>(descriptor.path, async (bytes) => (await hwpPages(bytes)).map(cleanPage));
  return (
    <div className="doc-view hwp-view" data-testid="hwp-view">
      <LoadOverlay state={state} loading={t('HWP 불러오는 중…', 'Loading HWP…')} failed={t('HWP 문서를 불러올 수 없습니다', 'Cannot load HWP document')} />
      {state.at === 'ready' && state.value.length === 0 && (
        <div className="viewer-note doc-plain">{t('표시할 페이지가 없습니다', 'No pages to display')}</div>
      )}
      {state.at === 'ready' && state.value.map((svg, i) => (
        // Cleaned above: no scripts, handlers or script addresses remain.
        <div key={i} className="hwp-page" data-testid="hwp-page" dangerouslySetInnerHTML={{ __html: svg }} />
      ))}
    </div>
  );
}
