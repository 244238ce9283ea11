// Messages shown for a moment at the bottom of the window.
import { rawErrorText, shownErrorText } from '../../i18n/backendText';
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

export { rawErrorText, shownErrorText as errorText };

/** True when the back end has no such command yet. */
export function isMissingCommand(e: unknown): boolean {
  return errorCode(e) === 'UNKNOWN_COMMAND';
}
