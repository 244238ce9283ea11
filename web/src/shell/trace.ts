// Steps of the page told to a back end that writes its trace (the window's
// tests wait for them): events named "page-…", heard by nobody else.
import { shellOp } from './index';

/** `payload` is made only when the back end traces. */
export function tracePageStep(event: `page-${string}`, payload: () => unknown = () => null): void {
  if (typeof window === 'undefined' || !window.__bmTrace) return;
  void shellOp('event', 'emit', { event, payload: payload() }).catch(() => {});
}
