// The main window's first questions to the back end (what the start needs,
// then both start folders' listings). The page's entry asks them before the
// window's own code has loaded, so the back end answers while the page
// parses and runs that code.
import { settingsStore } from '../../settings/store';
import { isCorePage } from './corePage';
import { askStartEarly } from './startPlan';

/** Settles once all have answered; null on the page-core check page, which asks nothing. */
export function askEarly(): Promise<void> | null {
  return isCorePage() ? null : askStartEarly(() => settingsStore.get()).catch(() => {});
}
