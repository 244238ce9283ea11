// Opening the batch-rename and NFC dialogs and applying what they answer:
// one `rename_batch` call, an undo entry and the messages.
import type { api } from '../../../api/api';
import type { RenamePair } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { PanelState } from '../../panel/panelState';
import type { Places } from '../../places';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { UndoAction } from '../jobs/activity';
import type { Overlay } from '../overlays/overlays';
import { finalPairs } from '../../batchRename/nfc';
import { isNormalFolder } from './clipboard';
import { actedOnRows } from '../selection/selection';

export interface RenameOutcome {
  from: string;
  to: string | null;
  error: string | null;
}

export type RenameApi = Pick<typeof api, 'renameBatch'>;

export interface RenameDeps {
  api: RenameApi;
  /** Where each path lives, with the verbs of its folders. */
  places: Places;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  active(): Side;
  toast(message: string, type?: ToastType): void;
  record(action: UndoAction): void;
  refreshPanel(x: Side): void;
  openOverlay(o: Overlay): void;
  /** The folder's canvas document follows a rename (when the canvas exists). */
  canvasRenamed?(from: string, to: string): void;
  /** Renames entries inside the panel's ZIP archive and reads it again. */
  renameInArchive?: RenameInArchive;
}

type RenameInArchive = (x: Side, pairs: { path: string; isDir: boolean; name: string }[]) => Promise<void>;

const outcomes = (v: unknown): RenameOutcome[] => (Array.isArray(v) ? (v as RenameOutcome[]) : []);
const existsText = () => t('같은 이름의 항목이 이미 존재합니다', 'An item with the same name already exists');

export function createRenameFlows(d: RenameDeps) {
  const refreshBoth = () => {
    d.refreshPanel(0);
    d.refreshPanel(1);
  };

  function openBatch() {
    const x = d.active();
    const p = d.panel(x);
    const here = d.places.shown(p);
    const refused = here.refusal('renameMany');
    if (refused) return d.toast(refused, 'error');
    const rows = actedOnRows(p, d.rows(x));
    if (rows.length === 0) return d.toast(t('이름을 바꿀 항목이 없습니다', 'Nothing to rename'), 'info');
    d.openOverlay({ kind: 'rename', side: x, rows, existing: p.entries.map((e) => e.name) });
  }

  function openNfc() {
    const p = d.panel(d.active());
    if (!isNormalFolder(d.places.shown(p))) {
      return d.toast(t('일반 폴더에서만 쓸 수 있습니다', 'Only available in regular folders'), 'error');
    }
    d.openOverlay({ kind: 'nfc', folder: p.cwd });
  }

  const followCanvas = (done: { from: string; to: string }[]) => done.forEach((p) => d.canvasRenamed?.(p.from, p.to));

  /** The batch dialog's pairs, renamed; messages as toasts. */
  async function applyBatch(x: Side, pairs: RenamePair[]) {
    // Entries of an archive are renamed inside it; other rows by one command.
    const inside = d.places.shown(d.panel(x)).bind<RenameInArchive | undefined>({ archive: () => d.renameInArchive, local: () => undefined, remote: () => undefined });
    if (inside) {
      const folders = new Set(d.rows(x).filter((r) => r.isDir).map((r) => r.path));
      return inside(x, pairs.map((p) => ({ path: String(p.path), isDir: folders.has(String(p.path)), name: String(p.newName) })));
    }
    try {
      const results = outcomes(await d.api.renameBatch(pairs));
      const done = results.filter((r) => r.error === null && r.to !== null).map((r) => ({ from: r.from, to: r.to! }));
      followCanvas(done);
      if (done.length > 0) d.record({ kind: 'batch', pairs: done, label: t('일괄 이름 변경 {n}개', 'Batch rename {n}', { n: done.length }) });
      const failed = results.filter((r) => r.error !== null);
      if (failed.length > 0) {
        const first = failed[0].error;
        const err = first === 'RENAME_EXISTS' ? existsText() : first ?? '?';
        d.toast(t('{ok}개 변경, {bad}개 실패: {err}', '{ok} renamed, {bad} failed: {err}', { ok: done.length, bad: failed.length, err }), 'error');
      } else if (done.length > 0) {
        d.toast(t('{n}개 이름 변경 완료', 'Renamed {n} items', { n: done.length }), 'ok');
      }
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
    d.refreshPanel(x);
  }

  /** The NFC dialog's pairs (deepest first), renamed; the outcomes go back to the dialog. */
  async function applyNfc(pairs: RenamePair[]): Promise<RenameOutcome[]> {
    const results = outcomes(await d.api.renameBatch(pairs));
    const done = finalPairs(results.filter((r) => r.error === null && r.to !== null).map((r) => ({ from: r.from, to: r.to! })));
    followCanvas(done);
    if (done.length > 0) d.record({ kind: 'batch', pairs: done, label: t('NFC로 맞추기 {n}개', 'Normalize to NFC {n}', { n: done.length }) });
    refreshBoth();
    return results;
  }

  return { openBatch, openNfc, applyBatch, applyNfc };
}

export type RenameFlows = ReturnType<typeof createRenameFlows>;
