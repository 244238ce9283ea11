// The dialogs of the archive flows, and extraction with the password loop:
// the cached password of an archive is tried first; a missing or wrong one
// is asked for (when prompting is allowed) until it opens or the user gives
// up. A job extraction shows its chip; a cancelled one answers null.
import type { WcxTarget } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { baseName } from '../../path/pathKinds';
import { type Packer, isBuiltin } from './place';
import { errorCode } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { Jobs } from '../../ops/jobs/jobs';
import { type FilesReport, reportOf } from './results';
import type { DialogRequest } from '../../ops/flows/requests';

export type InputRequest = Omit<Extract<DialogRequest, { kind: 'input' }>, 'kind' | 'onOk' | 'onCancel'>;
export type Ask = (req: InputRequest) => Promise<string | null>;

export const PASSWORD_CANCELLED = () => t('암호 입력을 취소했습니다', 'Password entry cancelled');

/** Input and confirm dialogs as promises. */
export function archiveDialogs(dialog: (req: DialogRequest | null) => void) {
  function ask(req: InputRequest): Promise<string | null> {
    return new Promise((resolve) => dialog({ kind: 'input', ...req, onOk: (v) => resolve(v), onCancel: () => resolve(null) }));
  }

  function confirm(title: string, message: string, buttons: { label: string; primary?: boolean; danger?: boolean; value: string }[]): Promise<string | null> {
    return new Promise((resolve) => {
      const answer = (v: string) => resolve(v);
      dialog({ kind: 'confirm', title, message, buttons: buttons.map((b) => ({ ...b, action: () => answer(b.value) })) });
    });
  }

  /** A confirm of one action and Cancel; true when the action was chosen. */
  async function confirmGo(title: string, message: string, label: string, look: { primary?: boolean; danger?: boolean } = { primary: true }) {
    return (await confirm(title, message, [{ label, ...look, value: 'go' }, { label: t('취소', 'Cancel'), value: 'cancel' }])) === 'go';
  }

  return { ask, confirm, confirmGo };
}

export interface Extraction {
  packer: Packer;
  archivePath: string;
  targets: WcxTarget[];
  strip: string;
  dest: string;
  prompt: boolean;
  jobId: string | null;
}

export interface ExtractionDeps {
  api: {
    zipExtract(archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
      password?: string | null, jobId?: string | null): Promise<unknown>;
    wcxExtract(pluginPath: string, archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
      jobId?: string | null): Promise<unknown>;
  };
  toast(message: string, type?: ToastType): void;
  jobs: Jobs;
  newJobId(): string;
}

export function createExtractions(d: ExtractionDeps, ask: Ask, passwords: Map<string, string>, cancelled: (e: unknown) => boolean) {
  function extractOnce(x: Extraction, password: string | null): Promise<unknown> {
    if (isBuiltin(x.packer)) return d.api.zipExtract(x.archivePath, x.targets, x.strip, x.dest, password, x.jobId);
    return d.api.wcxExtract(x.packer.path, x.archivePath, x.targets, x.strip, x.dest, x.jobId);
  }

  /** Extracts, asking for the archive's password while it is missing or wrong (when prompting is allowed). */
  async function extractWithPassword(x: Extraction): Promise<FilesReport> {
    let wrong = false;
    for (;;) {
      try {
        return reportOf(await extractOnce(x, passwords.get(x.archivePath) ?? null));
      } catch (e) {
        const isWrong = errorCode(e) === 'PASSWORD_WRONG';
        if (!isWrong && errorCode(e) !== 'PASSWORD_REQUIRED') throw e;
        if (isWrong) passwords.delete(x.archivePath);
        if (!x.prompt) throw t('암호가 걸린 압축입니다', 'This archive is password-protected');
        wrong = wrong || isWrong;
        const name = baseName(x.archivePath);
        const typed = await ask({
          title: t('압축 암호', 'Archive password'),
          message: wrong
            ? t("암호가 맞지 않습니다. '{name}'의 암호를 다시 입력하세요:", "Wrong password. Enter the password for '{name}' again:", { name })
            : t("'{name}'은(는) 암호가 걸려 있습니다. 암호를 입력하세요:", "'{name}' is password-protected. Enter its password:", { name }),
          value: '',
          password: true,
          okLabel: t('풀기', 'Extract'),
        });
        if (typed === null || typed === '') throw PASSWORD_CANCELLED();
        passwords.set(x.archivePath, typed);
        wrong = true;
      }
    }
  }

  /** An extraction as a job with its chip; null when it was cancelled (after telling so). */
  async function extractionJob(label: string, x: Omit<Extraction, 'jobId'>): Promise<FilesReport | null> {
    const jobId = d.newJobId();
    d.jobs.start(jobId, 'extract', label);
    try {
      const report = await extractWithPassword({ ...x, jobId });
      d.jobs.finish(jobId, 'done');
      return report;
    } catch (e) {
      d.jobs.finish(jobId, cancelled(e) ? 'cancelled' : 'error');
      if (!cancelled(e)) throw e;
      d.toast(t('압축 풀기가 취소되었습니다', 'Extraction cancelled'), 'info');
      return null;
    }
  }

  return { extractWithPassword, extractionJob };
}
