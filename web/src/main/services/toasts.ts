// Messages shown for a moment at the bottom of the window.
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

/** The text of a failure: a command's error text, an Error's message, or what a string makes of it. */
export function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** True when the back end has no such command yet. */
export function isMissingCommand(e: unknown): boolean {
  return errorCode(e) === 'UNKNOWN_COMMAND';
}
