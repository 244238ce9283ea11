// Source files, read-only and coloured by extension (the first 2 MiB).
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { t } from '../../i18n/lang';
import type { ViewerProps } from '../registry';
import { createEditor } from './codemirror/editor';
import { languageFor } from '../../render/codeLanguages';

export const CODE_READ = 2_097_152;

type State = { at: 'loading' } | { at: 'failed'; text: string } | { at: 'ready'; text: string; truncated: boolean };

export default function CodeViewer({ descriptor }: ViewerProps<'code'>) {
  const { path, ext } = descriptor;
  const [state, setState] = useState<State>({ at: 'loading' });
  const host = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let live = true;
    setState({ at: 'loading' });
    api.readTextEnc(path, CODE_READ, 'utf-8').then(
      (r) => live && setState({ at: 'ready', text: r.text, truncated: r.truncated }),
      (e: unknown) => live && setState({ at: 'failed', text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [path]);

  const text = state.at === 'ready' ? state.text : null;
  useEffect(() => {
    const parent = host.current;
    if (text === null || !parent) return;
    let live = true;
    let view: { destroy(): void } | null = null;
    void languageFor(ext).then((language) => {
      if (live) view = createEditor(parent, { doc: text, language, readOnly: true });
    });
    return () => {
      live = false;
      view?.destroy();
    };
  }, [text, ext]);

  if (state.at === 'failed') return <p className="error-note">{state.text}</p>;
  return (
    <>
      {state.at === 'ready' && state.truncated && (
        <div className="viewer-toolbar viewer-note" data-testid="code-partial">
          {t('일부만 표시 (앞 2MB · F3 Hex로 전체 확인)', 'Partial (first 2MB)')}
        </div>
      )}
      <div ref={host} className="viewer-editor" data-testid="code-view" />
    </>
  );
}
