// The bindable actions of the main window (those of the action table that
// carry keys), the presets and the user's key map stored under `vq-keymap`.
import type { TextPair } from '../../../i18n/lang';
import { getJson, isPlainObject, setJson } from '../../../settings/storage';
import { KEYS } from '../../../settings/stored';
import { ACTION_IDS, type ActionGroup, type ActionId, GROUP_LABELS, specOf } from '../actions/table';

export type KeyGroup = ActionGroup;
export { GROUP_LABELS };

export interface KeyAction {
  id: ActionId;
  group: KeyGroup;
  label: TextPair;
  keys: readonly string[];
}

/** The actions of the table that carry keys, in table order: the first action wins a combination bound twice. */
export const KEY_ACTIONS: readonly KeyAction[] = ACTION_IDS.flatMap((id) => {
  const spec = specOf(id);
  return spec.keys ? [{ id, group: spec.group, label: spec.label, keys: spec.keys }] : [];
});

export const KEY_ACTION_BY_ID: ReadonlyMap<string, KeyAction> = new Map(KEY_ACTIONS.map((x) => [x.id, x]));

/** Action id → its combinations; an empty list means unbound. */
export type Keymap = Record<string, string[]>;

export function defaultKeymap(): Keymap {
  return Object.fromEntries(KEY_ACTIONS.map((x) => [x.id, [...x.keys]]));
}

export interface KeymapPreset {
  id: string;
  label: TextPair;
  desc: TextPair;
  map: Keymap;
}

const withChanges = (changes: Keymap): Keymap => ({ ...defaultKeymap(), ...changes });

export const KEYMAP_PRESETS: readonly KeymapPreset[] = [
  {
    id: 'default',
    label: ['기본값', 'Default'],
    desc: ['brindlemoss 기본 단축키로 모두 되돌립니다.', 'Reset everything to brindlemoss default shortcuts.'],
    map: defaultKeymap(),
  },
  {
    id: 'classic',
    label: ['클래식', 'Classic'],
    desc: [
      '클래식 2패널 스타일 — Shift+F6 이름 바꾸기, F2 새로 고침, Ctrl+F1 브리프, Ctrl+F2 상세, Ctrl+Shift+F1 보기 순환.',
      'Classic two-panel style — Shift+F6 rename, F2 also refreshes, Ctrl+F1 brief, Ctrl+F2 details, Ctrl+Shift+F1 cycles the view.',
    ],
    map: withChanges({
      rename: ['Shift+F6'],
      refresh: ['Ctrl+R', 'F2'],
      'view-brief': ['Ctrl+F1'],
      'view-detail': ['Ctrl+F2'],
    }),
  },
  {
    id: 'explorer',
    label: ['탐색기 호환', 'Explorer-compatible'],
    desc: [
      'Windows 탐색기 스타일 — F5 새로 고침, Ctrl+C/X/V 복사·잘라내기·붙여넣기, Ctrl+Shift+N 새 폴더, Ctrl+F 검색.',
      'Windows Explorer style — F5 refresh, Ctrl+C/X/V copy/cut/paste, Ctrl+Shift+N new folder, Ctrl+F search.',
    ],
    map: withChanges({
      refresh: ['F5', 'Ctrl+R'],
      copy: [],
      move: [],
      mkdir: ['Ctrl+Shift+N'],
      'copy-name': [],
      delete: ['Delete', 'F8'],
      'delete-perm': ['Shift+Delete', 'Shift+F8'],
      search: ['Ctrl+F'],
      filter: ['Ctrl+Shift+F'],
    }),
  },
];

/** A stored key map over the defaults: a stored array of strings wins, anything else is the default. */
export function keymapFrom(stored: unknown): Keymap {
  const map = defaultKeymap();
  if (!isPlainObject(stored)) return map;
  for (const x of KEY_ACTIONS) {
    const v = stored[x.id];
    if (Array.isArray(v) && v.every((c) => typeof c === 'string')) map[x.id] = [...(v as string[])];
  }
  return map;
}

export function loadKeymap(): Keymap {
  return keymapFrom(getJson(KEYS.keymap));
}

export function storeKeymap(map: Keymap): void {
  try {
    setJson(KEYS.keymap, map);
  } catch {
    /* storage refused: the map still applies for this page */
  }
}

/** Combination → action id; the action defined first wins. */
export function lookupMap(map: Keymap): Map<string, ActionId> {
  const out = new Map<string, ActionId>();
  for (const x of KEY_ACTIONS) for (const c of map[x.id] ?? []) if (!out.has(c)) out.set(c, x.id);
  return out;
}

export interface KeyConflict {
  combo: string;
  actions: string[];
}

export function conflicts(map: Keymap): KeyConflict[] {
  const owners = new Map<string, string[]>();
  for (const x of KEY_ACTIONS) {
    for (const c of new Set(map[x.id] ?? [])) owners.set(c, [...(owners.get(c) ?? []), x.id]);
  }
  return [...owners].filter(([, ids]) => ids.length > 1).map(([combo, actions]) => ({ combo, actions }));
}

export const keysOf = (map: Keymap, id: string): readonly string[] => map[id] ?? [];
