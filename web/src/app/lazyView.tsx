// A component whose code loads on first use, in a chunk of its own. Once
// loaded (or preloaded), it renders at once, without a suspended first frame;
// a view mounted while still loading keeps its lazy form for its whole life,
// so loading never remounts it.
import { type ComponentType, type ReactNode, Suspense, lazy, useState } from 'react';

export interface LazyView<P extends object> {
  (props: P): React.ReactNode;
  /** Starts loading the code now (idle time after start-up). */
  preload(): Promise<void>;
  /** True once the code has arrived: the view then renders at once. */
  loaded(): boolean;
}

export function lazyView<P extends object>(load: () => Promise<{ default: ComponentType<P> }>, fallback: ReactNode = null): LazyView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const fetchModule = () => {
    loading ??= load().then((m) => {
      loaded = m.default;
      return m;
    });
    return loading;
  };
  const Lazy = lazy(fetchModule) as unknown as ComponentType<P>;
  function View(props: P) {
    const [Ready] = useState(() => loaded);
    if (Ready) return <Ready {...props} />;
    return (
      <Suspense fallback={fallback}>
        <Lazy {...props} />
      </Suspense>
    );
  }
  View.preload = () => fetchModule().then(() => undefined, () => undefined);
  View.loaded = () => loaded !== null;
  return View;
}
