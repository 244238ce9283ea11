// A drawing file shown as a picture: its scene exported to SVG on its
// background, scaled to fit the box.
import { useEffect, useState } from 'react';
import { api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { cleanTree } from '../office/loading';
import { loadDrawingLibrary } from './assetPath';
import { DRAWING_READ, sceneOf } from './scene';

type State = { at: 'loading' } | { at: 'note'; text: string } | { at: 'ready'; svg: SVGSVGElement };

export function DrawingPreview({ path }: { path: string }) {
  const [state, setState] = useState<State>({ at: 'loading' });
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  useEffect(() => {
    let live = true;
    const cannot = () => live && setState({ at: 'note', text: t('미리볼 수 없습니다', 'Cannot preview') });
    (async () => {
      const r = await api.readTextEnc(path, DRAWING_READ, 'utf-8');
      if (r.binary || r.truncated) return cannot();
      const scene = sceneOf(r.text);
      if (scene.elements.length === 0) return live && setState({ at: 'note', text: t('빈 그림입니다', 'Empty drawing') });
      const { exportToSvg } = await loadDrawingLibrary();
      const background = typeof scene.appState.viewBackgroundColor === 'string' ? scene.appState.viewBackgroundColor : '#ffffff';
      const svg = await exportToSvg({
        elements: scene.elements as never,
        appState: { ...scene.appState, exportBackground: true, viewBackgroundColor: background } as never,
        files: scene.files as never,
      });
      cleanTree(svg);
      if (live) setState({ at: 'ready', svg });
    })().catch(cannot);
    return () => {
      live = false;
    };
  }, [path]);

  useEffect(() => {
    if (!box || state.at !== 'ready') return;
    const svg = state.svg;
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.style.maxWidth = '100%';
    svg.style.maxHeight = '100%';
    box.replaceChildren(svg);
  }, [box, state]);

  if (state.at === 'loading') return <div className="viewer-note doc-plain">{t('불러오는 중…', 'Loading…')}</div>;
  if (state.at === 'note') return <div className="viewer-note doc-plain" data-testid="drawing-note">{state.text}</div>;
  return <div ref={setBox} className="drawing-preview" data-testid="drawing-preview" />;
}
