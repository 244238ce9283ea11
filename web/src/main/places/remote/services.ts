// The window's remote services: built-in connections told to the back end,
// rclone remotes found for the network, the queue of plug-in requests
// (`wfx-request`, answered one at a time) and the toasts of plug-in log lines.
import type { api } from '../../../api/api';
import { type EventPayloads, wfxLogToast } from '../../../api/events';
import type { NetConfig } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { Settings } from '../../../settings/settings';
import { setJson } from '../../../settings/storage';
import { KEYS, type StoredConnection, readNetConnections } from '../../../settings/stored';
import type { ToastType } from '../../services/toasts';

export type WfxRequest = EventPayloads['wfx-request'];

export type RemoteApi = Pick<typeof api, 'netRegister' | 'rcloneSetPath' | 'rcloneRemotes' | 'wfxAnswer'>;

export interface RemoteDeps {
  api: RemoteApi;
  toast(message: string, type?: ToastType): void;
  setRcloneRemotes(names: string[]): void;
  /** Shows the first pending request, or closes the prompt when none is left. */
  showRequest(req: WfxRequest | null): void;
}

/** The back end's record of a connection: everything but the name. */
export function netConfig(c: StoredConnection): NetConfig {
  const { name: _name, ...config } = c;
  return config;
}

/** The title of a plug-in request: its own, else by its kind. */
export function requestTitle(r: Pick<WfxRequest, 'title' | 'kind'>): string {
  if (r.title) return r.title;
  const titles: Record<number, [string, string]> = {
    1: ['사용자 이름', 'User name'], 2: ['비밀번호', 'Password'], 3: ['계정', 'Account'],
    4: ['방화벽 사용자 이름', 'Firewall user name'], 5: ['방화벽 비밀번호', 'Firewall password'],
    6: ['대상 폴더', 'Target folder'], 7: ['URL', 'URL'], 8: ['알림', 'Notice'], 9: ['확인', 'Confirm'], 10: ['확인', 'Confirm'],
  };
  const pair = titles[Number(r.kind)];
  return pair ? t(...pair) : t('플러그인 질의', 'Plugin request');
}

export type Remote = ReturnType<typeof createRemote>;

export function createRemote(d: RemoteDeps) {
  let queue: WfxRequest[] = [];
  let rcloneAsked = 0;

  /** Tells the back end every saved connection (never a password); failures are ignored. */
  function registerConnections(list = readNetConnections()) {
    for (const c of list) d.api.netRegister(netConfig(c)).catch(() => undefined);
  }

  /** Stores the connection list and tells the back end again. */
  function saveConnections(list: StoredConnection[]) {
    setJson(KEYS.netConns, list);
    registerConnections(list);
  }

  /** Finds the rclone remotes as the settings say; the latest call wins. */
  async function refreshRclone(s: Pick<Settings, 'rcloneEnabled' | 'rclonePath'>) {
    const asked = ++rcloneAsked;
    if (!s.rcloneEnabled) return d.setRcloneRemotes([]);
    await d.api.rcloneSetPath((s.rclonePath ?? '').trim()).catch(() => undefined);
    const names = await d.api.rcloneRemotes().catch(() => []);
    if (asked !== rcloneAsked) return;
    d.setRcloneRemotes(Array.isArray(names) ? names.filter((n): n is string => typeof n === 'string' && n !== '') : []);
  }

  function request(r: WfxRequest) {
    queue = [...queue, r];
    if (queue.length === 1) d.showRequest(r);
  }

  /** Answers the first request; it leaves the queue at once and the next one shows. */
  function answer(ok: boolean, value: string) {
    const [first, ...rest] = queue;
    if (!first) return;
    queue = rest;
    d.api.wfxAnswer(first.id, ok, ok ? value : '').catch(() => undefined);
    d.showRequest(rest[0] ?? null);
  }

  function log(l: EventPayloads['wfx-log']) {
    const toast = wfxLogToast(l);
    if (toast) d.toast(toast.text, toast.kind);
  }

  return { registerConnections, saveConnections, refreshRclone, request, answer, log, pending: () => queue };
}
