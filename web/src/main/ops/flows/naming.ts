// New folders and renames of local items, as every place that offers them
// (the panels, the folder tree) runs them: the same name rules, messages,
// overwrite question, elevation offer and undo entries. Only what follows a
// success (which view reloads, where the cursor goes) is the caller's.
import type { api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { joinLocal } from '../../path/pathKinds';
import { errorCode } from '../../services/toasts';
import type { ToastAction, ToastType } from '../../services/toasts';
import type { UndoAction } from '../jobs/activity';
import { reportFailure } from './elevation';
import type { DialogRequest } from './requests';

export type NamingApi = Pick<typeof api, 'fileInfo' | 'createDir' | 'renameItem' | 'elevatedOp'>;

export interface NamingDeps {
  api: NamingApi;
  toast(message: string, type?: ToastType, action?: ToastAction): void;
  dialog(req: DialogRequest): void;
  record(action: UndoAction): void;
}

const nameSteps = (name: string) => name.split('/').filter((s) => s !== '');

/** "." and ".." name what exists already: never a new item, never something undo may remove. */
export function usableNewName(name: string): boolean {
  const steps = nameSteps(name);
  return steps.length > 0 && steps.every((s) => s !== '.' && s !== '..');
}

/** A new name for an item in its own folder: one step, so a rename never moves the item elsewhere. */
export function usableRename(name: string): boolean {
  return usableNewName(name) && !name.includes('/');
}

export const unusableText = (names: string[]) =>
  t("'{names}'은(는) 이름으로 쓸 수 없습니다", "'{names}' cannot be used as a name", { names: names.join(', ') });

const alreadyThereText = (names: string[]) =>
  t("'{names}'은(는) 이미 있습니다", "'{names}' already exists", { names: names.join(', ') });

/** The typed text of a new-folder input: split at "|", trimmed, empty parts dropped. */
/** "a, b, c, d, e …" */
export function namesLine(names: readonly string[]): string {
  return names.slice(0, 5).join(', ') + (names.length > 5 ? ' …' : '');
}

export const splitNames = (text: string) => text.split('|').map((s) => s.trim()).filter((s) => s !== '');

export function createNaming(d: NamingDeps) {
  async function exists(path: string): Promise<boolean> {
    try {
      await d.api.fileInfo(path);
      return true;
    } catch {
      return false;
    }
  }

  /**
   * The first folder along `name` (which may name several steps, "a/b") that
   * does not exist yet: what creating it makes, and all that undo may remove.
   * Null when everything exists already.
   */
  async function firstMissing(cwd: string, name: string): Promise<string | null> {
    let path = cwd;
    for (const step of nameSteps(name)) {
      path = joinLocal(path, step);
      if (!(await exists(path))) return path;
    }
    return null;
  }

  /**
   * Creates the typed folders in `cwd`, each success recorded for undo; a
   * name that exists already is reported, never recorded. Answers the names
   * created and those that failed; `refresh` follows an elevation retry.
   */
  async function createFolders(cwd: string, typed: string[], refresh: () => void): Promise<{ created: string[]; failed: string[] }> {
    const refused = typed.filter((n) => !usableNewName(n));
    if (refused.length > 0) d.toast(unusableText(refused), 'error');
    const created: string[] = [];
    const failed: string[] = [];
    const existing: string[] = [];
    for (const name of typed.filter(usableNewName)) {
      const made = await firstMissing(cwd, name);
      if (made === null) {
        existing.push(name);
        continue;
      }
      try {
        await d.api.createDir(cwd, name);
        d.record({ kind: 'create', path: made, label: t("새 폴더 '{name}'", "New folder '{name}'", { name }) });
        created.push(name);
      } catch (e) {
        if (typed.length === 1) reportFailure({ elevatedOp: d.api.elevatedOp, toast: d.toast, refresh }, e, { op: 'mkdir', dest: cwd, newName: name });
        failed.push(name);
      }
    }
    if (existing.length > 0) d.toast(alreadyThereText(existing), 'error');
    if (typed.length > 1 && failed.length > 0) {
      d.toast(t('폴더 생성 실패: {names}', 'Failed to create: {names}', { names: failed.join(', ') }), 'error');
    }
    return { created, failed };
  }

  /**
   * Renames `item` to `newName` in its folder; a clash asks before
   * overwriting. `done` gets the new path after a success (already recorded
   * for undo); `refresh` follows an elevation retry.
   */
  async function rename(item: { path: string; name: string }, newName: string, overwrite: boolean,
    done: (to: string) => unknown, refresh: () => void): Promise<void> {
    if (!usableRename(newName)) return void d.toast(unusableText([newName]), 'error');
    try {
      const answer = await d.api.renameItem(item.path, newName, overwrite);
      const to = typeof answer === 'string' ? answer : item.path;
      d.record({ kind: 'rename', from: item.path, to, label: t("이름 바꾸기 '{old}' → '{new}'", "Rename '{old}' → '{new}'", { old: item.name, new: newName }) });
      await done(to);
    } catch (e) {
      if (errorCode(e) === 'RENAME_EXISTS' && !overwrite) return askOverwrite(item, newName, done, refresh);
      reportFailure({ elevatedOp: d.api.elevatedOp, toast: d.toast, refresh }, e, { op: 'rename', sources: [item.path], newName });
    }
  }

  function askOverwrite(item: { path: string; name: string }, newName: string, done: (to: string) => unknown, refresh: () => void) {
    d.dialog({
      kind: 'confirm',
      title: t('덮어쓰기', 'Overwrite'),
      message: t("'{name}' 항목이 이미 있습니다. 덮어쓰시겠습니까?", "An item named '{name}' already exists. Overwrite it?", { name: newName }),
      buttons: [
        { label: t('덮어쓰기', 'Overwrite'), danger: true, primary: true, action: () => void rename(item, newName, true, done, refresh) },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  return { createFolders, rename };
}
