// Moving among the sibling files a viewer was opened with.

import { isImageName } from './routing';

export interface ViewerNav {
  index: number;
  total: number;
  hasPrev: boolean;
  hasNext: boolean;
  go(step: number): void;
  images?: { path: string; name: string }[];
  sync(path: string, open: boolean): void;
}

export interface SiblingEntry { path: string; name: string }

/**
 * Navigation over a fixed list. `select` makes an entry current (and opens it);
 * `show` only moves the shown position.
 */
export function listNav(list: SiblingEntry[], index: number, select: (i: number) => void, show: (i: number) => void = select): ViewerNav | undefined {
  if (list.length <= 1) return undefined;
  const clamp = (i: number) => Math.max(0, Math.min(list.length - 1, i));
  return {
    index,
    total: list.length,
    hasPrev: index > 0,
    hasNext: index < list.length - 1,
    go: (step) => select(clamp(index + step)),
    images: list.filter((e) => isImageName(e.name)),
    sync: (path, open) => {
      const i = list.findIndex((e) => e.path === path);
      if (i < 0) return;
      if (open) select(i);
      else show(i);
    },
  };
}
