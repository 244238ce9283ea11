// Files between a remote folder and the local disk or within one remote:
// uploads, downloads (to the other panel or a typed folder) and transfers
// inside a remote, after the pre-check of names the destination holds.
import type { FileEntry } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { runJob } from '../../ops/jobs/jobs';
import { type ConflictPolicy, type SourceItem, conflictItems, findConflicts } from '../../ops/flows/requests';
import { baseName, displayName, virtualParent } from '../../path/pathKinds';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import { type Transfer as Verb, transferText as verbText } from '../verbs';
import type { RemoteFolder } from './folder';
import type { RemoteFlowDeps, RemoteTools } from './flows';

const PRECHECK_POLICIES: readonly ConflictPolicy[] = ['overwrite', 'skip'];
const other = (s: Side): Side => (s === 0 ? 1 : 0);
const AT_THE_TOP = () => t('네트워크 루트에서는 전송할 수 없습니다 — 플러그인 폴더로 들어가 주세요', 'Cannot transfer from the network root — enter a plugin folder first');

export function createRemoteTransfers(d: RemoteFlowDeps, { refreshBoth, jobDeps, remoteAt, localFolder }: RemoteTools) {
  /**
   * The remote pre-check: items whose names the destination holds may be
   * overwritten or left out. Answers the items to send, or null when the user
   * cancelled or nothing is left.
   */
  async function precheck(verb: Verb, items: SourceItem[], present: FileEntry[]): Promise<SourceItem[] | null> {
    const clashing = findConflicts(items, present);
    if (clashing.length === 0) return items;
    const policy = await d.askConflict({
      title: verbText(verb), totalCount: items.length, items: conflictItems(await d.withSizes(clashing), present), policies: PRECHECK_POLICIES,
    });
    if (policy === null) return null;
    const going = policy === 'skip' ? items.filter((i) => !clashing.includes(i)) : items;
    if (going.length > 0) return going;
    d.toast(t('모두 건너뜀 — 전송할 항목이 없습니다', 'All skipped — nothing to transfer'), 'info');
    return null;
  }

  const remoteRows = async (folder: RemoteFolder): Promise<FileEntry[]> =>
    (await folder.list().catch(() => [])).map((e) => ({ ...e, path: `${folder.path}\\${e.name}`, ext: '' }));
  // ---- into a remote -----------------------------------------------------------------------

  /** Copies or moves local items into a remote folder (null: the network's top, refused). */
  async function upload(verb: Verb, items: SourceItem[], folder: RemoteFolder | null) {
    if (!folder) return d.toast(t('WFX 플러그인 폴더 안으로만 복사할 수 있습니다', 'You can only copy into a WFX plugin folder'), 'error');
    if (items.some((i) => !d.places.onDisk(i.path))) return d.toast(t('가상 항목은 업로드할 수 없습니다', 'Virtual items cannot be uploaded'), 'error');
    const going = await precheck(verb, items, await remoteRows(folder));
    if (!going) return;
    const v = verbText(verb);
    const label = t('{verb} {n}개 → 🌐 {dest}', '{verb} {n} → 🌐 {dest}', { verb: v, n: going.length, dest: folder.name });
    await runJob(jobDeps, verb, v, label, (jobId) => folder.upload(jobId, going.map((i) => i.path), verb === 'move'));
  }

  // ---- out of a remote ---------------------------------------------------------------------

  function withinRemote(verb: Verb, from: RemoteFolder, to: RemoteFolder, rows: Row[]) {
    const v = verbText(verb);
    const run = async () => {
      try {
        for (const row of rows) await from.moveInto(row, to, verb === 'move');
        d.toast(t('{n}개 {verb} 완료', '{verb} {n} done', { n: rows.length, verb: v }), 'ok');
      } catch (e) {
        d.toast(errorText(e), 'error');
      }
      refreshBoth();
    };
    d.dialog({
      kind: 'confirm',
      title: v,
      message: t('{n}개 항목을 플러그인 안에서 {verb}:\n→ {dest}', '{verb} {n} items within the plugin:\n→ {dest}', { n: rows.length, verb: v, dest: displayName(to.path) }),
      buttons: [
        { label: v, primary: true, action: () => void run() },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  /** Rows of a remote folder (a drop onto a local panel) into a typed local folder. */
  function fromRemote(items: readonly SourceItem[]): boolean {
    return items.length > 0 && remoteAt(items[0].path) !== undefined;
  }

  async function downloadItems(verb: Verb, items: SourceItem[], typed: string) {
    const from = remoteAt(virtualParent(items[0].path));
    if (!from || items.some((i) => virtualParent(i.path) !== virtualParent(items[0].path))) {
      return d.toast(AT_THE_TOP(), 'error');
    }
    await download(verb, from, items, typed);
  }

  async function download(verb: Verb, from: RemoteFolder, rows: SourceItem[], typed: string) {
    const dest = localFolder(typed);
    if (dest === '') return d.toast(t('일반 폴더 경로를 입력해 주세요', 'Enter a normal folder path'), 'error');
    const present = await d.api.listDir(dest).catch(() => []);
    const going = await precheck(verb, rows, present);
    if (!going) return;
    const v = verbText(verb);
    const label = t('{verb} {n}개 → {dest}', '{verb} {n} → {dest}', { verb: v, n: going.length, dest: baseName(dest) || dest });
    await runJob(jobDeps, verb, v, label, (jobId) => from.download(jobId, going, dest, verb === 'move'));
  }

  /** F5/F6 in a network folder (`from`, null at its top): within the remote, or down to a local folder. */
  function transferOut(verb: Verb, side: Side, rows: Row[], from: RemoteFolder | null) {
    if (!from) return d.toast(AT_THE_TOP(), 'error');
    const there = d.panel(other(side));
    const dest = d.places.shown(there);
    if (dest.remote !== undefined) {
      const to = dest.remote;
      if (!to || !to.sameRemote(from)) {
        return d.toast(t('서로 다른 WFX 플러그인 간 전송은 지원되지 않습니다', 'Transfers between different WFX plugins are not supported'), 'error');
      }
      return withinRemote(verb, from, to, rows);
    }
    if (!dest.receive) {
      return d.toast(t('대상 패널을 일반 폴더로 이동해 주세요', 'Switch the target panel to a normal folder'), 'error');
    }
    const title = verb === 'copy' ? t('다운로드', 'Download') : t('이동 (다운로드 후 원본 삭제)', 'Move (download, then delete source)');
    d.dialog({
      kind: 'input',
      title,
      message: t('{n}개 항목을 다음 위치로:', '{n} items to:', { n: rows.length }),
      value: there.cwd,
      okLabel: verbText(verb),
      onOk: (text) => void download(verb, from, rows, text),
    });
  }

  return { upload, fromRemote, downloadItems, transferOut };
}
