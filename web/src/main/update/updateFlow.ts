// Self-update of the main window: silent checks (30 s after start, then
// every 24 hours), the manual check, the notice, the download with its
// progress and the restart into the new version. The dialog draws the state
// kept here (UpdateDialog.tsx).
import type { DownloadEvent, UpdateInfo } from '../../api/desktop';
import { type Lang, t } from '../../i18n/lang';
import type { ToastAction, ToastType } from '../services/toasts';
import { errorText } from '../services/toasts';

export type UpdatePhase = 'available' | 'downloading' | 'ready' | 'error';

export interface Changelog { title: string; summary: string; body: string }

export interface UpdateState {
  phase: UpdatePhase;
  version: string;
  notes?: string;
  changelog?: Changelog;
  received: number;
  total?: number;
  error?: string;
}

export interface UpdateView {
  update: UpdateState | null;
  dialog: boolean;
  current: string | null;
}

export interface UpdateDeps {
  check(): Promise<UpdateInfo | null>;
  download(onEvent: (e: DownloadEvent) => void): Promise<void>;
  install(): Promise<unknown>;
  restart(): Promise<unknown>;
  version(): Promise<string>;
  open(url: string): Promise<unknown>;
  toast(message: string, type: ToastType, action?: ToastAction): void;
  lang(): Lang;
}

export const FIRST_CHECK_MS = 30_000;
export const CHECK_EVERY_MS = 24 * 60 * 60 * 1000;

function trimmedText(v: unknown): string {
  return typeof v === 'string' ? v.trim() : '';
}

/** The changelog in `lang` (else Korean, else English), kept only when it says something. */
export function changelogOf(raw: Record<string, unknown> | null | undefined, lang: Lang): Changelog | undefined {
  const all = raw?.changelog;
  if (!all || typeof all !== 'object') return undefined;
  const byLang = all as Record<string, unknown>;
  const entry = [lang, 'ko', 'en'].map((k) => byLang[k]).find((e) => e && typeof e === 'object') as
    | Record<string, unknown>
    | undefined;
  if (!entry) return undefined;
  const log = { title: trimmedText(entry.title), summary: trimmedText(entry.summary), body: trimmedText(entry.body) };
  return log.summary || log.body ? log : undefined;
}

export interface UpdateFlow {
  view(): UpdateView;
  subscribe(listener: () => void): () => void;
  check(manual: boolean): Promise<void>;
  download(): Promise<void>;
  restart(): Promise<void>;
  /** Opens the release notes' address. */
  openNotes(): Promise<void>;
  openDialog(): void;
  closeDialog(): void;
  /** Starts the silent checks; answers their stop. */
  startSilentChecks(): () => void;
}

export function createUpdateFlow(deps: UpdateDeps): UpdateFlow {
  let view: UpdateView = { update: null, dialog: false, current: null };
  const listeners = new Set<() => void>();
  const set = (next: Partial<UpdateView>) => {
    view = { ...view, ...next };
    listeners.forEach((l) => l());
  };
  const setUpdate = (next: Partial<UpdateState>) => {
    if (view.update) set({ update: { ...view.update, ...next } });
  };
  deps.version().then((current) => set({ current }), () => undefined);

  const openDialog = () => set({ dialog: true });

  async function check(manual: boolean) {
    if (view.update) {
      if (manual) openDialog();
      return;
    }
    let found: UpdateInfo | null;
    try {
      found = await deps.check();
    } catch (e) {
      if (manual) deps.toast(t('업데이트 확인 실패: ', 'Update check failed: ') + errorText(e), 'error');
      return;
    }
    if (!found) {
      if (manual) deps.toast(t('최신 버전입니다', "You're up to date"), 'ok');
      return;
    }
    set({
      update: {
        phase: 'available',
        version: found.version,
        notes: found.body || undefined,
        changelog: changelogOf(found.rawJson, deps.lang()),
        received: 0,
      },
    });
    if (manual) openDialog();
    else {
      deps.toast(t('새 버전 v{v} 이 나왔어요', 'brindlemoss v{v} is available', { v: found.version }), 'info', {
        label: t('보기', 'View'),
        run: openDialog,
      });
    }
  }

  async function download() {
    if (!view.update || view.update.phase === 'downloading') return;
    setUpdate({ phase: 'downloading', received: 0, total: undefined, error: undefined });
    try {
      await deps.download((e) => {
        if (e.event === 'Started') setUpdate({ total: e.data.contentLength ?? undefined });
        else if (e.event === 'Progress') setUpdate({ received: (view.update?.received ?? 0) + e.data.chunkLength });
      });
    } catch (e) {
      setUpdate({ phase: 'error', error: errorText(e) });
      return;
    }
    setUpdate({ phase: 'ready' });
    deps.toast(t('업데이트 준비 완료 — 재시작하면 설치됩니다', 'Update ready — restart to install'), 'ok', {
      label: t('재시작', 'Restart'),
      run: openDialog,
    });
  }

  async function restart() {
    try {
      await deps.install();
      await deps.restart();
    } catch (e) {
      deps.toast(errorText(e), 'error');
    }
  }

  async function openNotes() {
    const notes = view.update?.notes;
    if (!notes) return;
    try {
      await deps.open(notes);
    } catch (e) {
      deps.toast(errorText(e), 'error');
    }
  }

  function startSilentChecks() {
    let every: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      void check(false);
      every = setInterval(() => void check(false), CHECK_EVERY_MS);
    }, FIRST_CHECK_MS);
    return () => {
      clearTimeout(first);
      if (every !== undefined) clearInterval(every);
    };
  }

  return {
    view: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    check,
    download,
    restart,
    openNotes,
    openDialog,
    closeDialog: () => set({ dialog: false }),
    startSilentChecks,
  };
}

/** The flow's needs met by the desktop shell. */
export function desktopUpdateDeps(
  toast: UpdateDeps['toast'],
  shell: typeof import('../../api/desktop'),
  open: (url: string) => Promise<unknown>,
  lang: () => Lang,
): UpdateDeps {
  return {
    open,
    check: shell.updater.check,
    download: shell.updater.download,
    install: shell.updater.install,
    restart: shell.processOps.restart,
    version: shell.appVersion,
    toast,
    lang,
  };
}
