// The bookmark editor's model: what it edits, the item its fields make, and
// how a saved item enters the groups.
import { t } from '../../i18n/lang';
import {
  type BookmarkItem, type BookmarkKind, type Groups, type BookmarkGroup, addItem, displayName, lastSegment, linkGroup, replaceItem,
} from './store';

/** An item of a group, a link group, a new item of a group, or a new link group. */
export type EditTarget =
  | { kind: 'item'; group: number; index: number }
  | { kind: 'link'; group: number }
  | { kind: 'new-item'; group: number; itemKind: BookmarkKind }
  | { kind: 'new-link'; itemKind: BookmarkKind };

export interface EditorFields {
  kind: BookmarkKind;
  name: string;
  /** "command" only: an internal action rather than a shell command. */
  internal: boolean;
  action: string;
  path: string;
  params: string;
  other: string;
}

export function initialFields(g: Groups, target: EditTarget, firstAction: string): EditorFields {
  const item: BookmarkItem | undefined =
    target.kind === 'item' ? g[target.group]?.items[target.index] : target.kind === 'link' ? g[target.group]?.link : undefined;
  const name = target.kind === 'link' ? g[target.group]?.name ?? '' : item ? displayName(item) : '';
  const kind = item?.kind ?? (target.kind === 'new-item' || target.kind === 'new-link' ? target.itemKind : 'folder');
  return {
    kind, name, internal: !!item?.action, action: item?.action ?? firstAction,
    path: item?.path ?? '', params: item?.params ?? '', other: item?.other ?? '',
  };
}

const usesParams = (f: EditorFields) => f.kind === 'cli' || f.kind === 'file' || (f.kind === 'command' && !f.internal);

/** The item the fields describe; null when a path is needed and missing. */
export function itemOf(f: EditorFields): BookmarkItem | null {
  const internal = f.kind === 'command' && f.internal;
  const path = internal ? '' : f.path.trim();
  if (!internal && path === '') return null;
  const item: BookmarkItem = { kind: f.kind, path };
  if (usesParams(f) && f.params.trim()) item.params = f.params.trim();
  if (internal) item.action = f.action;
  if (f.kind === 'folder' && f.other.trim()) item.other = f.other.trim();
  return item;
}

export const savedName = (f: EditorFields, item: BookmarkItem): string => f.name.trim() || item.path || t('북마크', 'Bookmark');

/** The groups with the saved item in place. */
export function applyEdit(g: Groups, target: EditTarget, item: BookmarkItem, name: string, typedName: string): BookmarkGroup[] {
  switch (target.kind) {
    case 'item': {
      const old = g[target.group]?.items[target.index];
      if (!old) return [...g];
      return replaceItem(g, target.group, target.index, { ...item, ...(old.icon ? { icon: old.icon } : {}), label: name });
    }
    case 'link':
      return g.map((x, i) => (i === target.group ? { ...x, name, link: item } : x));
    case 'new-item':
      return addItem(g, target.group, { ...item, label: typedName.trim() || lastSegment(item.path) || name });
    case 'new-link':
      return [...g, linkGroup(name, item)];
  }
}
