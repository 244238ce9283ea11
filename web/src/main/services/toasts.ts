// Messages shown for a moment at the bottom of the window.
import { shownBackendText } from '../../i18n/backendText';
import { errorCode } from '../../shell/commandError';

export { errorCode };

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

/** The text of a failure as it came: a command's error text, an Error's message, or what a string makes of it. */
export function rawErrorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** A failure's text as the page shows it: the back end's own texts in the page's language. */
export function errorText(e: unknown): string {
  return shownBackendText(rawErrorText(e));
}

/** True when the back end has no such command yet. */
export function isMissingCommand(e: unknown): boolean {
  return errorCode(e) === 'UNKNOWN_COMMAND';
}
