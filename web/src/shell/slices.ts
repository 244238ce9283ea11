// Long work on a large folder is written once, as a generator that yields at
// points where it may stop for a while. Run to its end it is the synchronous
// version; run in slices it lets the window draw and answer between them.

/** Work that yields where it may pause and returns its result. */
export type Steps<T> = Generator<void, T, void>;

/** Rows a step handles between two points where the work may pause. */
export const STEP_ROWS = 4096;

export function runToEnd<T>(steps: Steps<T>): T {
  for (;;) {
    const s = steps.next();
    if (s.done) return s.value;
  }
}

/** Runs `steps`, awaiting `pause()` whenever about `budgetMs` of work has passed since the last one. */
export async function runInSlices<T>(steps: Steps<T>, pause: () => Promise<void>, budgetMs = 50): Promise<T> {
  let since = performance.now();
  for (;;) {
    const s = steps.next();
    if (s.done) return s.value;
    if (performance.now() - since >= budgetMs) {
      await pause();
      since = performance.now();
    }
  }
}
