// Ids of board objects: prefix, time in base 36 and a page-wide counter,
// e.g. grp_m4x1k2_7; two ids made in one millisecond still differ.

export type ObjectKind = 'grp' | 'note' | 'edge' | 'draw';

let counter = 0;

export function newObjectId(kind: ObjectKind, now = Date.now()): string {
  return `${kind}_${now.toString(36)}_${++counter}`;
}
