// The steps of one folder load, from asking to the first rows on screen (the
// first part of a folder listed in parts) and to the whole listing on screen:
// the times are stamped once the rows are drawn and, in a window whose back
// end writes a trace, the durations are sent there (benches read them).
import { timings } from '../../shell';
import { tracePageStep } from '../../shell/trace';
import { forget, lastParsedCall, record, stamp } from '../../shell/timings';

const round = (ms: number) => Math.round(ms * 10) / 10;

// The entries of the latest folder load: only their sort is its sorting step
// (the other panel, a filter or a tree may sort rows meanwhile).
let loading: readonly unknown[] | null = null;

/** Runs the sort of a panel's entries, stamping it when they are the folder load's. */
export function timedSort<T>(entries: readonly unknown[], sort: () => T): T {
  const sorted = sortStarted(entries);
  const rows = sort();
  sorted();
  return rows;
}

/** timedSort for a sort done in slices; its time includes what ran in its pauses. */
export async function timedSortInSlices<T>(entries: readonly unknown[], sort: () => Promise<T>): Promise<T> {
  const sorted = sortStarted(entries);
  const rows = await sort();
  sorted();
  return rows;
}

// Stamps the start of a sort of the folder load's entries; the call returned stamps its end.
function sortStarted(entries: readonly unknown[]): () => void {
  if (entries !== loading) return () => {};
  stamp('rows:sortStart');
  return () => stamp('rows:sorted');
}

/** Durations of the latest folder load, in milliseconds. */
export function folderLoadSteps(): Record<string, number> {
  const at = (step: string) => timings[step] ?? Number.NaN;
  return {
    listingAndCarrying: round(at('folder:answered') - at('folder:sent')),
    backEnd: round(at('folder:backEndMs')),
    parsing: round(at('folder:parsed') - at('folder:answered')),
    sorting: round(at('rows:sorted') - at('rows:sortStart')),
    drawing: round(at('rows:drawn') - at('rows:sorted')),
    // The first rows drawn and usable; the whole listing drawn (the same for a folder that came in one part).
    total: round(at('rows:drawn') - at('folder:asked')),
    // Every part taken in (every entry known), and the sort of the whole after it, where it had one of its own.
    allHeard: round(at('folder:allHeard') - at('folder:asked')),
    wholeSorting: round(at('whole:sorted') - at('whole:sortStart')),
    // When the last part came, and the time the page spent reading the parts' records.
    lastPartCame: round(at('parts:lastCame') - at('folder:asked')),
    partsReading: round(at('parts:readMs')),
    complete: round(at('rows:complete') - at('folder:asked')),
    longestStall: round(at('folder:longestStallMs')),
  };
}

export function folderAsked(): void {
  stamp('folder:asked');
  for (const step of ['folder:allHeard', 'whole:sortStart', 'whole:sorted', 'parts:lastCame', 'parts:readMs']) forget(step);
  watchStalls();
}

/** Called when the last part of a folder load has come: the page knows every entry. */
export function folderAllHeard(): void {
  stamp('folder:allHeard');
}

/** Runs the sort of a folder load's whole listing, done apart from its drawing, stamping it. */
export async function timedWholeSort(sort: () => Promise<void>): Promise<void> {
  stamp('whole:sortStart');
  await sort();
  stamp('whole:sorted');
}

// While a folder loads in a window being measured, a heartbeat notes the
// longest time the page went without running it: how long the window froze.
let heartbeat: ReturnType<typeof setInterval> | null = null;
let lastBeat = 0;
let longestStall = 0;

function measuring(): boolean {
  return typeof window !== 'undefined' && (window.__bmTrace === true || window.__bmMeasure === true);
}

function watchStalls(): void {
  if (!measuring()) return;
  if (heartbeat !== null) clearInterval(heartbeat);
  lastBeat = performance.now();
  longestStall = 0;
  heartbeat = setInterval(beat, 10);
}

function beat(): number {
  const now = performance.now();
  longestStall = Math.max(longestStall, now - lastBeat);
  lastBeat = now;
  return longestStall;
}

function stopWatchingStalls(): void {
  if (heartbeat === null) return;
  record('folder:longestStallMs', beat());
  clearInterval(heartbeat);
  heartbeat = null;
}

/**
 * Called in the turn the folder's listing came back, before anything else is
 * awaited: the call parsed last is then the listing's own (another listing of
 * the same command, such as the path bar's, may be on its way meanwhile).
 */
export function folderListed(entries: readonly unknown[]): void {
  loading = entries;
  const call = lastParsedCall();
  if (!call) return;
  record('folder:sent', call.sent);
  record('folder:answered', call.answered);
  record('folder:parsed', call.parsed);
  record('folder:backEndMs', call.backEndMs);
}

// Frames to wait at most for the panels to show a listing.
const MAX_FRAMES = 120;

/**
 * Resolves with the time of the first painted frame in which panels show
 * every one of `paths` (or after MAX_FRAMES frames). A panel renders a
 * listing in a task of its own, which may come after the next frame.
 */
export function whenPanelsShow(paths: readonly string[]): Promise<number> {
  if (typeof requestAnimationFrame !== 'function') return Promise.resolve(performance.now());
  const shown = () => {
    const cwds = [...document.querySelectorAll('.panel')].map((p) => p.getAttribute('data-cwd'));
    return paths.every((path) => cwds.includes(path));
  };
  return new Promise((resolve) => {
    let frames = 0;
    const frame = () => {
      // A test environment may be torn down before the frame fires.
      if (typeof window === 'undefined') return;
      if (!shown() && ++frames < MAX_FRAMES) return void requestAnimationFrame(frame);
      setTimeout(() => {
        if (typeof window !== 'undefined') resolve(performance.now());
      });
    };
    requestAnimationFrame(frame);
  });
}

/** Called when a load's first rows went into a panel: stamps the first painted frame that shows them. */
export function folderApplied(path: string): void {
  if (typeof requestAnimationFrame !== 'function') return;
  void whenPanelsShow([path]).then((drawn) => record('rows:drawn', drawn));
}

/**
 * Called when a load's whole listing went into its panel (at once, or after
 * its first rows): stamps the painted frame that shows it, ends the watch
 * for stalls and sends the steps to the trace.
 */
export function folderComplete(path: string, entries: number): void {
  if (typeof requestAnimationFrame !== 'function') return;
  void whenPanelsShow([path]).then((drawn) => {
    record('rows:complete', drawn);
    stopWatchingStalls();
    tracePageStep('page-timing', () => ({ path, entries, ...folderLoadSteps() }));
  });
}
