// The steps of the window's start, from the page's navigation to both panels
// drawn. A window whose back end writes a trace gets them sent there as wall
// clock times (milliseconds since 1970), so a bench can set them beside the
// moment it started the process.
import { stamp, timings } from '../../shell/timings';
import { tracePageStep } from '../../shell/trace';
import { whenPanelsShow } from '../panel/loadTiming';

/** Called as the start-up sequence begins. */
export function startBegun(): void {
  stamp('start:begun');
}

function navigationSteps(): Record<string, number> {
  const nav = performance.getEntriesByType?.('navigation')[0] as PerformanceNavigationTiming | undefined;
  if (!nav) return {};
  return {
    documentAnswered: nav.responseEnd,
    documentParsed: nav.domInteractive,
    scriptsRun: nav.domContentLoadedEventEnd,
    loaded: nav.loadEventEnd,
  };
}

/** The start's steps as wall clock times: the navigation's and every "page:" and "start:" stamp. */
export function startSteps(drawn: number): Record<string, number> {
  const origin = performance.timeOrigin;
  const stamped = Object.entries(timings).filter(([step]) => step.startsWith('page:') || step.startsWith('start:'));
  const steps: Record<string, number> = { navigation: 0, ...navigationSteps(), ...Object.fromEntries(stamped), bothDrawn: drawn };
  const out: Record<string, number> = {};
  for (const [step, at] of Object.entries(steps)) {
    if (Number.isFinite(at) && at >= 0) out[step] = Math.round((origin + at) * 10) / 10;
  }
  return out;
}

/**
 * Resolves once both panels show their start folders; a tracing back end is
 * then sent the start's steps.
 */
export async function startDrawn(folders: readonly string[]): Promise<void> {
  const drawn = await whenPanelsShow(folders);
  tracePageStep('page-timing', () => ({ start: startSteps(drawn) }));
}
