// The toast queue: messages that leave on their own after their lifetime.
import type { Store } from '../../services/store';
import { type Toast, type ToastAction, type ToastType, toastLifetime } from '../../services/toasts';
import type { Timers } from './jobs';

export type ToastQueue = ReturnType<typeof createToastQueue>;

export function createToastQueue(store: Store<Toast[]>, timers: Timers = globalThis) {
  let counter = 0;
  const dismiss = (id: number) => store.set((list) => (list.some((x) => x.id === id) ? list.filter((x) => x.id !== id) : list));
  return {
    show(message: string, type: ToastType = 'info', action?: ToastAction) {
      const toast: Toast = { id: ++counter, message, type, action };
      store.set((list) => [...list, toast]);
      timers.setTimeout(() => dismiss(toast.id), toastLifetime(toast));
    },
    dismiss,
    /** The toast's action: the toast leaves at once, then the action runs. */
    press(toast: Toast) {
      dismiss(toast.id);
      toast.action?.run();
    },
  };
}
