// When the steps of the latest answers happened, as performance.now() times
// (durations end in "Ms"): one number per step name, never a growing list.
// Each is also the one performance mark "bm:<step>" (its detail holds the
// number) for benches, and a window whose back end traces gets a folder
// load's steps sent to its trace.
export const timings: Record<string, number> = {};

export function stamp(step: string): void {
  record(step, performance.now());
}

export function record(step: string, value: number): void {
  timings[step] = value;
  if (typeof performance.mark !== 'function') return;
  performance.clearMarks(`bm:${step}`);
  performance.mark(`bm:${step}`, { detail: value });
}

declare global {
  interface Window {
    /** Set by the window host when the back end writes its trace. */
    __bmTrace?: boolean;
  }
}
