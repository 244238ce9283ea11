// macOS icon files: the largest PNG picture inside.
import { useEffect, useState } from 'react';
import { fileUrl } from '../../api';
import { shownErrorText } from '../../i18n/backendText';
import { t } from '../../i18n/lang';
import { largestPng } from '../formats/icns';
import type { ViewerProps } from '../registry';

type State = { at: 'loading' } | { at: 'shown'; url: string } | { at: 'none' } | { at: 'failed'; text: string };

export default function IcnsViewer({ descriptor }: ViewerProps<'icns'>) {
  const [state, setState] = useState<State>({ at: 'loading' });
  useEffect(() => {
    const abort = new AbortController();
    let made: string | null = null;
    setState({ at: 'loading' });
    fetch(fileUrl(descriptor.path), { signal: abort.signal })
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${r.status} ${r.statusText}`))))
      .then((buf) => {
        const png = largestPng(new Uint8Array(buf));
        if (!png) return setState({ at: 'none' });
        made = URL.createObjectURL(new Blob([png as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
        setState({ at: 'shown', url: made });
      })
      .catch((e: unknown) => !abort.signal.aborted && setState({ at: 'failed', text: shownErrorText(e) }));
    return () => {
      abort.abort();
      if (made) URL.revokeObjectURL(made);
    };
  }, [descriptor.path]);
  switch (state.at) {
    case 'loading': return <p className="loading-note">{t('아이콘 불러오는 중…', 'Loading icon…')}</p>;
    case 'none': return <p className="loading-note" data-testid="icns-none">{t('PNG가 포함되지 않은 ICNS는 미리보기를 지원하지 않습니다', 'ICNS without embedded PNG is not supported')}</p>;
    case 'failed': return <p className="error-note">{state.text}</p>;
    default: return <img className="viewer-icns" src={state.url} alt="" data-testid="viewer-icns" />;
  }
}
