// Which component shows each kind of viewer. Every viewer loads on first use
// in a chunk of its own, so its libraries (pdf.js, three, CodeMirror, xlsx,
// mermaid…) never reach the pages' main chunk. Adding a viewer is a module in
// `kinds/` with a default export taking `ViewerProps<kind>`, and one line
// here; nothing may import a module of `kinds/` directly (a test checks).
import { type LazyView, lazyView } from '../app/lazyView';
import type { ViewerNav } from './nav';
import type { ViewerDescriptor, ViewerKind } from './routing';

export interface ViewerProps<K extends ViewerKind> {
  descriptor: Extract<ViewerDescriptor, { kind: K }>;
  nav?: ViewerNav;
  /** Shown in a window of its own. */
  standalone?: boolean;
  autoplay?: boolean;
  loop?: boolean;
}

type Viewers = { [K in ViewerKind]?: LazyView<ViewerProps<K>> };

/** The built viewers; kinds without one show the shell alone. */
export const VIEWERS: Viewers = {
  text: lazyView(() => import('./kinds/text')),
};

export function hasViewer(kind: ViewerKind): boolean {
  return VIEWERS[kind] !== undefined;
}

/** The viewer of a descriptor's kind, or nothing while that kind has none. */
export function ViewerBody<K extends ViewerKind>(props: ViewerProps<K>) {
  const View = VIEWERS[props.descriptor.kind as K] as LazyView<ViewerProps<K>> | undefined;
  return View ? <View {...props} /> : null;
}
