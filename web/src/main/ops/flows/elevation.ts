// Failures that ask for more rights get a "retry as administrator" action.
import { t } from '../../../i18n/lang';
import { errorText } from '../../services/toasts';
import type { ToastAction, ToastType } from '../../services/toasts';

export interface ElevationRequest {
  op: 'copy' | 'move' | 'delete' | 'mkdir' | 'rename';
  sources?: string[];
  dest?: string;
  newName?: string;
}

const NEEDS_RIGHTS = [/(^|\D)os error 5(?!\d)/i, /액세스가 거부/, /access is denied/i, /권한이 없/, /permission denied/i];

export const needsRights = (text: string): boolean => NEEDS_RIGHTS.some((re) => re.test(text));

export interface ElevationDeps {
  elevatedOp(op: string, sources: string[], dest: string, newName: string): Promise<unknown>;
  toast(message: string, type: ToastType, action?: ToastAction): void;
  refresh(): void;
}

/** Shows a failure; when it looks like missing rights, offers the retry. */
export function reportFailure(d: ElevationDeps, e: unknown, req: ElevationRequest): void {
  const text = errorText(e);
  if (!needsRights(text)) return d.toast(text, 'error');
  d.toast(text, 'error', {
    label: t('관리자 권한으로 재시도', 'Retry as administrator'),
    run: () => {
      d.elevatedOp(req.op, req.sources ?? [], req.dest ?? '', req.newName ?? '').then(
        () => d.toast(t('관리자 권한으로 완료했습니다', 'Completed with administrator privileges'), 'ok'),
        (err) => d.toast(errorText(err), 'error'),
      ).finally(() => d.refresh());
    },
  });
}
