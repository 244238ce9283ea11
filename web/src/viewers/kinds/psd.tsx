// Paint documents: a Photoshop file's composite rendered in the page (or the
// picture remembered from an earlier render), a CLIP file's stored preview.
import { useEffect, useState } from 'react';
import { api } from '../../api';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { tileKey } from '../../makers/disk';
import { type PaintPicture, renderPsdFull } from '../../makers/psd';
import { extOf } from '../extensions';
import type { ViewerProps } from '../registry';

type State = { at: 'loading' } | { at: 'ready'; picture: PaintPicture } | { at: 'failed'; text: string };

export default function PsdViewer({ descriptor }: ViewerProps<'psd'>) {
  const fmt = extOf(descriptor.name) === 'clip' ? 'CLIP' : 'PSD';
  const [state, setState] = useState<State>({ at: 'loading' });

  useEffect(() => {
    let live = true;
    setState({ at: 'loading' });
    (async () => {
      const info = await api.fileInfo(descriptor.path) as FileEntry;
      const picture = await renderPsdFull(descriptor.path, tileKey(descriptor.path, info.modified), info.size, info.modified);
      if (!picture) {
        throw new Error(fmt === 'CLIP'
          ? t('프리뷰가 저장되지 않은 CLIP 파일입니다', 'CLIP file has no stored preview')
          : t('합성 이미지가 없는 PSD입니다', 'PSD has no composite image'));
      }
      if (live) setState({ at: 'ready', picture });
    })().catch((e: unknown) => live && setState({ at: 'failed', text: errorText(e) }));
    return () => {
      live = false;
    };
  }, [descriptor.path, fmt]);

  return (
    <div className="viewer-paint" data-testid="viewer-paint">
      {state.at === 'loading' && <p className="loading-note">{t('{fmt} 불러오는 중…', 'Loading {fmt}…', { fmt })}</p>}
      {state.at === 'failed' && (
        <p className="error-note" data-testid="viewer-failed">
          {t('{fmt}를 불러올 수 없습니다', 'Cannot load {fmt}', { fmt })}: {state.text}
        </p>
      )}
      {state.at === 'ready' && (
        <img src={state.picture.src} alt="" draggable={false} data-testid="paint-image"
          title={`${state.picture.w} × ${state.picture.h}`} />
      )}
    </div>
  );
}
