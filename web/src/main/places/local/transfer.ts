// Local files copied or moved into a folder of the disk: the names it holds
// are checked first (against the rows a panel holds, else a fresh listing),
// the conflict sheet decides on clashes, and one job does the work, with an
// undo entry and the offer to retry as administrator.
import type { FileOpResult } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { FlowDeps } from '../../ops/flows/fileOps';
import type { FlowKit } from '../../ops/flows/flowKit';
import { ALL_POLICIES, type ConflictPolicy, type SourceItem, conflictItems, findConflicts } from '../../ops/flows/requests';
import { isCancellation } from '../../ops/jobs/jobs';
import { baseName, normaliseTypedPath, parentPath } from '../../path/pathKinds';
import type { Folder } from '../folder';
import { type Transfer, transferText } from '../verbs';

export type LocalTransferDeps = Pick<FlowDeps, 'api' | 'places' | 'panel' | 'toast' | 'jobs' | 'record' | 'heldListing' | 'newJobId'>;

/** A destination must be an absolute local folder path; relative text would land somewhere unintended. */
export function absoluteDestination(text: string): string | null {
  const p = normaliseTypedPath(text);
  return p.startsWith('/') ? p : null;
}

export function createLocalTransfer(d: LocalTransferDeps, kit: FlowKit) {
  function recordResult(verb: Transfer, result: FileOpResult) {
    const undoable = (result?.undo ?? []).filter((u) => u.undoable);
    if (undoable.length === 0) return;
    const n = undoable.length;
    if (verb === 'copy') {
      d.record({ kind: 'copy', targets: undoable.map((u) => u.dst), label: t('복사 {n}개', 'Copy {n}', { n }) });
    } else {
      d.record({ kind: 'move', pairs: undoable.map((u) => ({ src: u.src, dst: u.dst })), label: t('이동 {n}개', 'Move {n}', { n }) });
    }
  }

  const doneText = (verb: Transfer, result: FileOpResult) => {
    const s = result?.skipped ?? 0;
    const skipped = s > 0 ? t(', {s}개 건너뜀', ', {s} skipped', { s }) : '';
    return t('{n}개 {verb} 완료{skipped}', '{verb} {n} done{skipped}', { n: result?.processed ?? 0, verb: transferText(verb), skipped });
  };

  async function runTransfer(verb: Transfer, items: SourceItem[], into: Folder, policy: ConflictPolicy) {
    const target = into.path;
    const jobId = d.newJobId();
    const v = transferText(verb);
    d.jobs.start(jobId, verb, t('{verb} {n}개 → {dest}', '{verb} {n} → {dest}', { verb: v, n: items.length, dest: baseName(target) || target }));
    const sources = items.map((i) => i.path);
    // What the job changes: the target, and for a move the folders the items leave.
    const changed = verb === 'move' ? [target, ...sources.map((p) => parentPath(p) ?? p)] : [target];
    const refresh = () => kit.refreshShowing(changed);
    try {
      const result = await into.receive!(jobId, sources, verb === 'move', policy);
      recordResult(verb, result);
      d.jobs.finish(jobId, 'done');
      d.toast(doneText(verb, result), 'ok');
    } catch (e) {
      d.jobs.fail(jobId, e);
      if (isCancellation(e)) {
        d.toast(t('{verb} 취소됨 — 일부 항목은 이미 처리되었을 수 있습니다', '{verb} cancelled — some items may already have been processed', { verb: v }), 'info');
      } else {
        kit.failure(e, { op: verb, sources, dest: target }, refresh);
      }
    }
    refresh();
  }

  /** The rows a folder holds: a panel's own listing where one shows it, else read now; null when it cannot be read. */
  async function listingOf(target: string) {
    const held = d.heldListing?.(target) ?? null;
    if (held !== null) return held;
    try {
      return await d.api.listDir(target);
    } catch {
      return null;
    }
  }

  /** Copies or moves items into the local folder `typed` names. */
  async function takeIn(verb: Transfer, items: SourceItem[], typed: string) {
    const target = absoluteDestination(typed);
    if (target === null) return d.toast(t('일반 폴더 경로를 입력해 주세요', 'Enter a normal folder path'), 'error');
    // A folder a panel shows is checked against the rows it holds; another is listed.
    const listing = await listingOf(target);
    if (listing === null) return d.toast(t('대상 폴더가 존재하지 않습니다', 'The target folder does not exist'), 'error');
    const clashing = findConflicts(items, listing);
    // With no clash seen, a name taken meanwhile is kept and counted as skipped, never replaced unasked.
    let policy: ConflictPolicy = 'skip';
    if (clashing.length > 0) {
      const chosen = await kit.askConflict({
        title: transferText(verb), totalCount: items.length, items: conflictItems(await kit.withSizes(clashing), listing), policies: ALL_POLICIES,
      });
      if (chosen === null) return;
      policy = chosen;
    }
    await runTransfer(verb, items, d.places.folderAt(target), policy);
  }

  return { takeIn };
}
