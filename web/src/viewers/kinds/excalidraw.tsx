// Drawing files: edited with the Excalidraw component and saved through the
// back end's safe text write on Ctrl+S; in previews, drawn as a picture.
import '@excalidraw/excalidraw/index.css';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { ctrlKey, onWindowKey } from '../frame';
import type { ViewerProps } from '../registry';
import './office/documents.css';
import { loadDrawingLibrary } from './drawing/assetPath';
import { DRAWING_READ, type Scene, sceneOf } from './drawing/scene';
import { DrawingPreview } from './drawing/DrawingPreview';


type Library = Awaited<ReturnType<typeof loadDrawingLibrary>>;
type State = { at: 'loading' } | { at: 'failed'; text: string } | { at: 'ready'; scene: Scene; lib: Library };

export const TOO_LARGE = () => t('파일이 너무 크거나 읽을 수 없습니다', 'File is too large or cannot be read');
export const NOT_A_DRAWING = () => t('올바른 Excalidraw 파일이 아닙니다', 'Not a valid Excalidraw file');

function lightInterface(): boolean {
  return document.documentElement.getAttribute('data-theme') === 'light';
}

function DrawingEditor({ path, onDirty }: { path: string; onDirty?(d: boolean): void }) {
  const [state, setState] = useState<State>({ at: 'loading' });
  const recorded = useRef<number | null>(null);
  const dirty = useRef(false);
  const latest = useRef<{ elements: readonly unknown[]; appState: unknown; files: unknown } | null>(null);
  const libRef = useRef<Library | null>(null);
  libRef.current = state.at === 'ready' ? state.lib : null;

  useEffect(() => {
    let live = true;
    setState({ at: 'loading' });
    recorded.current = null;
    Promise.all([api.readTextEnc(path, DRAWING_READ, 'utf-8'), loadDrawingLibrary()]).then(([r, lib]) => {
      if (!live) return;
      if (r.binary || r.truncated) return setState({ at: 'failed', text: TOO_LARGE() });
      try {
        setState({ at: 'ready', scene: sceneOf(r.text), lib });
      } catch {
        setState({ at: 'failed', text: NOT_A_DRAWING() });
      }
    }, (e: unknown) => live && setState({ at: 'failed', text: errorText(e) }));
    return () => {
      live = false;
    };
  }, [path]);

  function markDirty(d: boolean) {
    if (dirty.current === d) return;
    dirty.current = d;
    onDirty?.(d);
  }

  useEffect(() => onWindowKey((e) => {
    if (!(ctrlKey(e) && (e.key === 's' || e.key === 'S'))) return;
    e.preventDefault();
    e.stopPropagation();
    const scene = latest.current;
    const lib = libRef.current;
    if (!dirty.current || !scene || !lib) return;
    const { getSceneVersion, serializeAsJSON } = lib;
    const version = getSceneVersion(scene.elements as never);
    const text = serializeAsJSON(scene.elements as never, scene.appState as never, scene.files as never, 'local');
    api.writeTextFile(path, text).then(() => {
      recorded.current = version;
      markDirty(getSceneVersion((latest.current?.elements ?? []) as never) !== version);
    }, (err: unknown) => setState({ at: 'failed', text: errorText(err) }));
  }), [path]);

  if (state.at === 'loading') return <div className="viewer-note doc-plain">{t('불러오는 중…', 'Loading…')}</div>;
  if (state.at === 'failed') return <p className="error-note" data-testid="drawing-error">{state.text}</p>;
  const { Excalidraw, getSceneVersion } = state.lib;
  return (
    <div className="drawing-view" data-testid="drawing-view">
      <Excalidraw
        initialData={{ elements: state.scene.elements as never, appState: state.scene.appState as never, files: state.scene.files as never }}
        theme={lightInterface() ? 'light' : 'dark'}
        onChange={(elements, appState, files) => {
          latest.current = { elements, appState, files };
          const version = getSceneVersion(elements);
          // The first notification only records where the drawing starts.
          if (recorded.current === null) recorded.current = version;
          else markDirty(version !== recorded.current);
        }}
      />
    </div>
  );
}

export default function ExcalidrawViewer({ descriptor, onDirty, preview }: ViewerProps<'excalidraw'>) {
  return preview ? <DrawingPreview path={descriptor.path} /> : <DrawingEditor path={descriptor.path} onDirty={onDirty} />;
}
