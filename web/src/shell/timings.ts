// When the steps of the latest answers happened, as performance.now() times
// (durations end in "Ms"): one number per step name, never a growing list.
// Each is also the one performance mark "bm:<step>" (its detail holds the
// number) for benches, and a window whose back end traces gets a folder
// load's steps sent to its trace.
export const timings: Record<string, number> = {};

export function stamp(step: string): void {
  record(step, performance.now());
}

/** Stamps a step only the first time it happens. */
export function stampOnce(step: string): void {
  if (timings[step] === undefined) stamp(step);
}

/** Forgets a step, as if it never happened. */
export function forget(step: string): void {
  delete timings[step];
}

/** Adds `ms` to a step's time (none before: 0). */
export function addTo(step: string, ms: number): void {
  record(step, (timings[step] ?? 0) + ms);
}

export function record(step: string, value: number): void {
  timings[step] = value;
  if (typeof performance.mark !== 'function') return;
  performance.clearMarks(`bm:${step}`);
  performance.mark(`bm:${step}`, { detail: value });
}

/** The steps of one command call. */
export interface CallSteps {
  cmd: string;
  sent: number;
  answered: number;
  parsed: number;
  /** The back end's own time, where the transport reports it. */
  backEndMs: number;
}

let lastParsed: CallSteps | null = null;

/** Notes a call whose answer has just been parsed. */
export function callParsed(steps: CallSteps): void {
  lastParsed = steps;
}

/**
 * The call parsed most recently. Read it in the same turn as the answer is
 * handed over (no await in between) and it is that answer's own call, even
 * while other calls of the same command are on their way.
 */
export function lastParsedCall(): CallSteps | null {
  return lastParsed;
}

declare global {
  interface Window {
    /** Set by the window host when the back end writes its trace. */
    __bmTrace?: boolean;
    /** Set by a bench: folder loads also measure how long the page stalled. */
    __bmMeasure?: boolean;
  }
}
