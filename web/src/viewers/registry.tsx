// Which component shows each kind of viewer. Every viewer loads on first use
// in a chunk of its own, so its libraries (pdf.js, three, CodeMirror, xlsx,
// mermaid…) never reach the pages' main chunk. Adding a viewer is a module in
// `kinds/` with a default export taking `ViewerProps<kind>`, and one line
// here; nothing may import a module of `kinds/` directly (a test checks). A
// view of a higher layer registers itself (`registerViewerKind`).
import { type LazyView, lazyView } from '../app/lazyView';
import { t } from '../i18n/lang';
import type { MediaInfo } from './mediaInfo';
import type { ViewerNav } from './nav';
import type { ViewerDescriptor, ViewerKind } from './routing';

/** The descriptor of one kind (members that share a shape list several kinds). */
export type DescriptorOf<K extends ViewerKind> = ViewerDescriptor extends infer D
  ? D extends { kind: infer DK } ? (K extends DK ? D & { kind: K } : never) : never
  : never;

export interface ViewerProps<K extends ViewerKind> {
  descriptor: DescriptorOf<K>;
  nav?: ViewerNav;
  /** Shown in a window of its own. */
  standalone?: boolean;
  autoplay?: boolean;
  loop?: boolean;
  /** Editing views: whether unsaved edits exist. */
  onDirty?(dirty: boolean): void;
  /** The Markdown view: saves a moment after each change instead of on Ctrl+S. */
  autoSave?: boolean;
  /** Shown in the quick preview: the view's preview form where it has one. */
  preview?: boolean;
  /** Videos: told the size, duration and frame rate as they become known. */
  onMediaInfo?(info: MediaInfo): void;
}

/** What an on-demand view shows until its code has arrived. */
function LoadingNote() {
  return <div className="viewer-note doc-plain" data-testid="viewer-loading">{t('불러오는 중…', 'Loading…')}</div>;
}
/** The 3D view's own loading note, shown while the view's code (three.js) arrives. */
function ModelLoadingNote() {
  return (
    <div className="viewer-model">
      <div className="viewer-overlay">
        <p className="loading-note" data-testid="model-loading">{t('3D 모델 불러오는 중…', 'Loading 3D model…')}</p>
        <progress />
      </div>
    </div>
  );
}
const onDemand = <P extends object>(load: () => Promise<{ default: React.ComponentType<P> }>) => lazyView(load, <LoadingNote />);

type Viewers = { [K in ViewerKind]: LazyView<ViewerProps<K>> };
type ViewLoader<K extends ViewerKind> = () => Promise<{ default: React.ComponentType<ViewerProps<K>> }>;

/** Views that live in a higher layer of the page (the canvas board), entered at the page's start. */
const registered: { [K in ViewerKind]?: ViewLoader<K> } = {};

export function registerViewerKind<K extends ViewerKind>(kind: K, load: ViewLoader<K>): void {
  (registered as Record<K, ViewLoader<K>>)[kind] = load;
}

function registeredView<K extends ViewerKind>(kind: K) {
  return onDemand<ViewerProps<K>>(() => {
    const load = registered[kind] as ViewLoader<K> | undefined;
    return load ? load() : Promise.reject(new Error(`no view is registered for ${kind}`));
  });
}

/** The viewer of every kind: a kind without one does not compile. */
export const VIEWERS: Viewers = {
  text: lazyView(() => import('./kinds/text')),
  image: lazyView(() => import('./kinds/image')),
  media: lazyView(() => import('./kinds/media')),
  pdf: lazyView(() => import('./kinds/pdf')),
  code: lazyView(() => import('./kinds/code')),
  edit: lazyView(() => import('./kinds/edit')),
  csv: lazyView(() => import('./kinds/csv')),
  font: lazyView(() => import('./kinds/font')),
  icns: lazyView(() => import('./kinds/icns')),
  markdown: lazyView(() => import('./kinds/markdown')),
  docx: onDemand(() => import('./kinds/docx')),
  pptx: onDemand(() => import('./kinds/pptx')),
  xlsx: onDemand(() => import('./kinds/xlsx')),
  hwp: onDemand(() => import('./kinds/hwp')),
  html: onDemand(() => import('./kinds/html')),
  excalidraw: onDemand(() => import('./kinds/excalidraw')),
  psd: lazyView(() => import('./kinds/psd')),
  pur: lazyView(() => import('./kinds/pur')),
  model: lazyView(() => import('./kinds/model'), <ModelLoadingNote />),
  canvas: registeredView('canvas'),
};

/** The views that appear at once with the shell: loaded as soon as a shell opens. */
const WITH_SHELL: ViewerKind[] = ['text', 'image', 'media', 'code', 'edit', 'csv', 'markdown', 'font', 'icns'];

export async function preloadShellViews(first: ViewerKind): Promise<void> {
  await VIEWERS[first]?.preload();
  await Promise.all(WITH_SHELL.map((k) => VIEWERS[k]?.preload()));
}

/** Kinds whose body is centred with padding; every other kind fills its place (a flex column). */
const CENTRED: ReadonlySet<ViewerKind> = new Set(['image', 'media', 'icns']);

/** The class of the box a view of the kind is drawn in: "centred" or "flush". */
export function bodyLayout(kind: ViewerKind): 'centred' | 'flush' {
  return CENTRED.has(kind) ? 'centred' : 'flush';
}

/** The viewer of a descriptor's kind. */
export function ViewerBody<K extends ViewerKind>(props: ViewerProps<K>) {
  const View = VIEWERS[props.descriptor.kind as K] as LazyView<ViewerProps<K>>;
  return <View {...props} />;
}
