// Messages shown for a moment at the bottom of the window.
import { shownBackendText } from '../../i18n/backendText';

export type ToastType = 'info' | 'ok' | 'error';
export interface ToastAction {
  label: string;
  run: () => void;
}
export interface Toast {
  id: number;
  message: string;
  type: ToastType;
  action?: ToastAction;
}

export const toastLifetime = (t: Toast): number => (t.action ? 12_000 : 4_500);

/** Command errors arrive as strings; anything else is turned into its text. */
/** An error as it came, for tests of what it says. */
export function rawErrorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** An error as the page shows it: the back end's own texts in the page's language. */
export function errorText(e: unknown): string {
  return shownBackendText(rawErrorText(e));
}

/** True when the back end has no such command yet. */
export function isMissingCommand(e: unknown): boolean {
  return /^Command \S+ not found/.test(rawErrorText(e));
}
