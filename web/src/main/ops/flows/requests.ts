// The one modal dialog and the one conflict sheet of the main window.
import type { FileEntry } from '../../types';

export interface DialogButton {
  label: string;
  primary?: boolean;
  danger?: boolean;
  action(): void;
}

export type DialogRequest =
  | {
      kind: 'input';
      title: string;
      message?: string;
      value: string;
      okLabel?: string;
      password?: boolean;
      exts?: { value: string; label?: string }[];
      onOk(text: string): void;
      onCancel?(): void;
    }
  | { kind: 'confirm'; title: string; message: string; buttons: DialogButton[] };

export type ConflictPolicy = 'newer' | 'rename' | 'overwrite' | 'skip';
export const ALL_POLICIES: readonly ConflictPolicy[] = ['newer', 'rename', 'overwrite', 'skip'];

export interface ConflictItem {
  name: string;
  isDir: boolean;
  srcPath: string;
  dstPath: string;
  srcSize: number;
  srcModified: number;
  dstSize: number;
  dstModified: number;
}

export interface ConflictRequest {
  title: string;
  totalCount: number;
  items: ConflictItem[];
  policies?: readonly ConflictPolicy[];
  onResolve(policy: ConflictPolicy | null): void;
}

export interface SourceItem {
  name: string;
  path: string;
  isDir: boolean;
  size?: number;
  modified?: number;
}

/**
 * Items whose names already exist in the target. Names are compared exactly:
 * on this system "a.txt" and "A.txt" are two files, so neither overwrites the other.
 */
export function findConflicts(items: readonly SourceItem[], target: readonly FileEntry[]): SourceItem[] {
  const present = new Set(target.map((e) => e.name));
  return items.filter((i) => present.has(i.name));
}

export function conflictItems(
  clashing: readonly (SourceItem & { size: number; modified: number })[], target: readonly FileEntry[],
): ConflictItem[] {
  const byName = new Map(target.map((e) => [e.name, e]));
  return clashing.map((i) => {
    const dst = byName.get(i.name)!;
    return {
      name: i.name, isDir: i.isDir, srcPath: i.path, dstPath: dst.path,
      srcSize: i.size, srcModified: i.modified, dstSize: dst.size, dstModified: dst.modified,
    };
  });
}

/** The side shown as newer: the source when its time is later, otherwise the target. */
export const newerSide = (c: ConflictItem): 'src' | 'dst' => (c.srcModified > c.dstModified ? 'src' : 'dst');

/** Text selected when an input dialog opens: up to the last "." after the first character. */
export function initialSelection(value: string, password = false): [number, number] {
  const dot = value.lastIndexOf('.');
  return !password && dot > 0 ? [0, dot] : [0, value.length];
}

/** The text with its extension replaced (or added). */
export function replaceExtension(value: string, ext: string): string {
  const dot = value.lastIndexOf('.');
  return `${dot > 0 ? value.slice(0, dot) : value}.${ext}`;
}

/** The current extension, after the last dot, lower-cased. */
export function currentExtension(value: string): string {
  const dot = value.lastIndexOf('.');
  return dot > 0 ? value.slice(dot + 1).toLowerCase() : '';
}
