// The steps of one folder load, from asking to the first rows on screen: the
// time is stamped once the rows are drawn and, in a window whose back end
// writes a trace, the durations are sent there (benches read them).
import { shellOp, timings } from '../../shell';
import { stamp } from '../../shell/timings';

const round = (ms: number) => Math.round(ms * 10) / 10;

/** Durations of the latest folder load, in milliseconds. */
export function folderLoadSteps(): Record<string, number> {
  const at = (step: string) => timings[step] ?? Number.NaN;
  return {
    listingAndCarrying: round(at('list_dir:answered') - at('list_dir:sent')),
    backEnd: round(at('list_dir:backEndMs')),
    parsing: round(at('list_dir:parsed') - at('list_dir:answered')),
    sorting: round(at('rows:sorted') - at('rows:sortStart')),
    drawing: round(at('rows:drawn') - at('rows:sorted')),
    total: round(at('rows:drawn') - at('folder:asked')),
  };
}

export function folderAsked(): void {
  stamp('folder:asked');
}

/** Called when a listing went into a panel: stamps the next painted frame. */
export function folderApplied(path: string): void {
  if (typeof requestAnimationFrame !== 'function') return;
  requestAnimationFrame(() =>
    setTimeout(() => {
      // A test environment may be torn down before the frame fires.
      if (typeof window === 'undefined') return;
      stamp('rows:drawn');
      if (window.__bmTrace) void shellOp('event', 'emit', { event: 'page-timing', payload: { path, ...folderLoadSteps() } }).catch(() => {});
    }),
  );
}
