// 3D models in an orbiting WebGL view: solid, textured and wireframe display,
// the first animation, and for SketchUp files their scenes, layers and style
// backdrop. Closing the view stops everything and gives the WebGL context back.
import { type RefObject, useEffect, useRef, useState } from 'react';
import { shownErrorText as errorText } from '../../i18n/backendText';
import { errorCode } from '../../shell/commandError';
import { t } from '../../i18n/lang';
import { loadModel, BLENDER_MISSING, Stopped } from '../../render/model/load';
import { applyLayers } from '../../render/model/skpBuild';
import type { SkpMesh, SkpScene } from '../../render/model/skpMesh';
import { type DisplayMode, ModelStage, processorGl } from '../../render/model/stage';
import { settingsStore } from '../../settings/store';
import { lightShown } from '../../theme/shown';
import { HeaderControls } from '../frame';
import type { ViewerProps } from '../registry';
import { ModelSidePanel } from './modelPanel';

type State =
  | { at: 'loading'; fraction: number | null; converting: boolean }
  | { at: 'ready' }
  | { at: 'failed'; text: string };

const BLENDER_TEXT = () => t(
  'Blender를 찾지 못했습니다. Blender를 설치하거나 설정 › 통합 › Blender 실행 파일에서 위치를 지정하면 3D로 볼 수 있습니다',
  'Blender was not found. Install Blender, or set its location in Settings › Integration › Blender executable, to view this file in 3D',
);

/** After the browser has painted what is on the page now. */
const painted = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));

/** Keeps the stage's drawing size to its host's, once per frame at most. */
function useStageResize(host: RefObject<HTMLDivElement | null>, stage: RefObject<ModelStage | null>) {
  useEffect(() => {
    const el = host.current;
    if (!el) return;
    let pending = 0;
    const seen = new ResizeObserver(() => {
      cancelAnimationFrame(pending);
      pending = requestAnimationFrame(() => stage.current?.resize(el.clientWidth, el.clientHeight));
    });
    seen.observe(el);
    return () => {
      cancelAnimationFrame(pending);
      seen.disconnect();
    };
  }, []);
}

interface ControlProps {
  mode: DisplayMode;
  setMode(m: DisplayMode): void;
  /** The file or the chosen scene has a style backdrop. */
  styled: boolean;
  styleOn: boolean;
  setStyleOn(on: boolean): void;
  animated: boolean;
  playing: boolean;
  setPlaying(on: boolean): void;
  showsPanel: boolean;
  panel: boolean;
  setPanel(on: boolean): void;
}

/** The viewer's header buttons: display mode, style backdrop, animation and the scenes panel. */
function ModelControls({ mode, setMode, styled, styleOn, setStyleOn, animated, playing, setPlaying, showsPanel, panel, setPanel }: ControlProps) {
  const modeButton = (m: DisplayMode, label: string) => (
    <button type="button" className={mode === m ? 'on' : ''} data-testid={`model-${m}`} onClick={() => setMode(m)}>{label}</button>
  );
  return (
    <HeaderControls>
      {modeButton('solid', t('솔리드', 'Solid'))}
      {modeButton('textured', t('텍스쳐', 'Textured'))}
      {modeButton('wire', t('와이어', 'Wireframe'))}
      {styled && (
        <button type="button" className={styleOn ? 'on' : ''} data-testid="model-style" onClick={() => setStyleOn(!styleOn)}
          title={t('파일에 저장된 스타일 배경(배경·하늘·땅 색)', "Backdrop from the file's style (background, sky, ground)")}>
          {t('스타일', 'Style')}
        </button>
      )}
      {animated && (
        <button type="button" data-testid="model-play" onClick={() => setPlaying(!playing)}>
          {playing ? t('⏸ 정지', '⏸ Pause') : t('▶ 재생', '▶ Play')}
        </button>
      )}
      {showsPanel && (
        <button type="button" className={panel ? 'on' : ''} data-testid="model-panel-toggle" onClick={() => setPanel(!panel)}
          title={t('파일에 저장된 장면과 레이어(태그)', 'Scenes and layers (tags) saved in the file')}>
          {t('장면·레이어', 'Scenes · Layers')}
        </button>
      )}
    </HeaderControls>
  );
}

export default function ModelViewer({ descriptor, preview }: ViewerProps<'model'>) {
  const { path, ext } = descriptor;
  const host = useRef<HTMLDivElement>(null);
  const stage = useRef<ModelStage | null>(null);
  const [state, setState] = useState<State>({ at: 'loading', fraction: null, converting: false });
  const [mode, setMode] = useState<DisplayMode>(ext === 'skp' ? 'textured' : 'solid');
  const [skp, setSkp] = useState<SkpMesh | null>(null);
  const [styleOn, setStyleOn] = useState(false);
  const [sceneStyle, setSceneStyle] = useState<SkpScene['style']>(null);
  const [playing, setPlaying] = useState(true);
  const [hidden, setHidden] = useState<Set<number>>(new Set());
  const [panel, setPanel] = useState(true);
  const [chosen, setChosen] = useState(-1);
  const [animated, setAnimated] = useState(false);

  useEffect(() => {
    let live = true;
    setState({ at: 'loading', fraction: null, converting: false });
    setSkp(null);
    let made: ModelStage | null = null;
    (async () => {
      const el = host.current!;
      const onProcessor = await processorGl();
      // Building the stage compiles shaders (seconds on the processor): the
      // loading note is painted first.
      await painted();
      if (!live) return;
      made = new ModelStage(el, { dark: !lightShown(), skp: ext === 'skp', processorGl: onProcessor });
      stage.current = made;
      const loaded = await loadModel(path, ext, settingsStore.get().blenderPath ?? '', made.renderer, {
        live: () => live,
        progress: (fraction) => live && setState({ at: 'loading', fraction, converting: false }),
        converting: () => live && setState({ at: 'loading', fraction: null, converting: true }),
      });
      if (!live) return;
      made.show(loaded.object, loaded.animations);
      setAnimated(made.hasAnimation());
      const mesh = loaded.skp;
      if (mesh) {
        const fileHidden = new Set(mesh.layers.filter((l) => l.hidden).map((l) => l.id));
        setHidden(fileHidden);
        applyLayers(loaded.object, fileHidden);
        if (mesh.camera) made.setCamera(mesh.camera);
        setSceneStyle(mesh.style);
        setStyleOn(mesh.style !== null);
        setSkp(mesh);
      }
      setState({ at: 'ready' });
    })().catch((e: unknown) => {
      if (!live || e instanceof Stopped) return;
      setState({ at: 'failed', text: errorCode(e) === BLENDER_MISSING ? BLENDER_TEXT() : errorText(e) });
    });
    return () => {
      live = false;
      made?.dispose();
      stage.current = null;
    };
  }, [path, ext]);

  useEffect(() => stage.current?.setMode(mode), [mode, state.at]);
  useEffect(() => {
    stage.current?.setPlaying(playing);
  }, [playing]);
  useEffect(() => {
    if (skp) stage.current?.setStyle(styleOn ? sceneStyle : null);
  }, [skp, styleOn, sceneStyle]);
  useEffect(() => {
    const s = stage.current;
    if (!s || !skp) return;
    applyLayers(s.scene, hidden);
    s.changed();
  }, [skp, hidden]);

  useStageResize(host, stage);

  const chooseView = (index: number) => {
    const s = stage.current;
    if (!s || !skp) return;
    setChosen(index);
    const scene = index >= 0 ? skp.scenes[index] : null;
    if (!scene) s.setCamera(skp.camera);
    else if (scene.camera) s.setCamera(scene.camera);
    // A view shows its style (its own, else the file's), whether or not
    // the file has one of its own.
    const style = scene?.style ?? skp.style;
    setSceneStyle(style);
    setStyleOn(style !== null);
  };

  const showsPanel = skp && (skp.scenes.length > 0 || skp.layers.length > 1);
  return (
    <>
      {state.at === 'ready' && (
        <ModelControls mode={mode} setMode={setMode} styled={!!(skp?.style || sceneStyle)} styleOn={styleOn} setStyleOn={setStyleOn}
          animated={animated} playing={playing} setPlaying={setPlaying} showsPanel={!!showsPanel} panel={panel} setPanel={setPanel} />
      )}
      <div className="viewer-model" data-testid="viewer-model" data-mode={state.at === 'ready' ? mode : undefined}>
        <div ref={host} className="model-canvas" />
        {state.at === 'ready' && (
          <p className="model-hint">{t('드래그: 회전 · 휠: 확대 · 우클릭: 이동', 'Drag: rotate · Wheel: zoom · Right-drag: pan')}</p>
        )}
        {state.at === 'ready' && showsPanel && panel && skp && (
          <ModelSidePanel mesh={skp} chosen={chosen} hidden={hidden} onChoose={chooseView} onHidden={setHidden} />
        )}
        {state.at === 'loading' && (
          <div className="viewer-overlay">
            <p className="loading-note" data-testid="model-loading">
              {state.converting ? t('Blender로 변환 중…', 'Converting with Blender…')
                : `${preview ? t('3D 불러오는 중…', 'Loading 3D…') : t('3D 모델 불러오는 중…', 'Loading 3D model…')}${state.fraction === null ? '' : ` ${Math.round(state.fraction * 100)}%`}`}
            </p>
            {state.fraction === null ? <progress /> : <progress value={state.fraction} max={1} />}
          </div>
        )}
        {state.at === 'failed' && (
          <p className="error-note viewer-overlay" data-testid="viewer-failed">
            {t('3D 모델을 불러올 수 없습니다', 'Cannot load 3D model')}: {state.text}
          </p>
        )}
      </div>
    </>
  );
}
