// The collator pass: mending an order that is nearly right (the keys' order)
// with the collator, in about one comparison per row, as steps that may pause.
import { runToEnd, STEP_ROWS, type Steps } from '../../shell/slices';

/**
 * Sorts an array that is nearly in order under `cmp`, a strict total order:
 * one pass keeps the rows that are in order and sets the others aside, which
 * are then sorted on their own and merged in by binary search. On nearly
 * sorted input this costs little more than one comparison per row; on any
 * other input it stays n log n. `inOrder(i)`, where given, says that
 * items[i - 1] is known to come before items[i] and spares that comparison.
 */
export function collatorOrder(
  items: ArrayLike<number>,
  cmp: (a: number, b: number) => number,
  inOrder?: (i: number) => boolean,
): number[] {
  return runToEnd(collatorOrderSteps(items, cmp, inOrder));
}

type CompareItems = (a: number, b: number) => number;

export function* collatorOrderSteps(items: ArrayLike<number>, cmp: CompareItems, inOrder?: (i: number) => boolean): Steps<number[]> {
  const n = items.length;
  const pass: Pass = { kept: new Array(n), length: 0, aside: [] };
  for (let from = 0; from < n; from += STEP_ROWS) {
    if (from > 0) yield;
    keepInOrder(items, from, Math.min(n, from + STEP_ROWS), cmp, inOrder, pass);
  }
  const { kept, aside } = pass;
  kept.length = pass.length;
  if (aside.length === 0) return kept;
  yield;
  const sortedAside = yield* mergeSorted(aside, cmp);
  yield;
  return yield* mergeInto(kept, sortedAside, cmp);
}

/** The rows kept in order so far, `kept[0, length)`, and the rows set aside. */
interface Pass {
  kept: number[];
  length: number;
  aside: number[];
}

function keepInOrder(
  items: ArrayLike<number>,
  from: number,
  to: number,
  cmp: CompareItems,
  inOrder: ((i: number) => boolean) | undefined,
  pass: Pass,
): void {
  const { kept, aside } = pass;
  const n = items.length;
  let length = pass.length;
  for (let i = from; i < to; i++) {
    const x = items[i];
    const last = length - 1;
    if (last < 0 || (inOrder && kept[last] === items[i - 1] && inOrder(i)) || cmp(kept[last], x) < 0) {
      kept[length++] = x;
    } else if (
      // x fits after the row before the last one and before the next one:
      // the last row is the one out of place.
      last > 0 &&
      cmp(kept[last - 1], x) < 0 &&
      (i + 1 === n || cmp(x, items[i + 1]) < 0)
    ) {
      aside.push(kept[last]);
      kept[last] = x;
    } else {
      aside.push(x);
    }
  }
  pass.length = length;
}

/**
 * `items` sorted by `cmp`, a strict total order: a merge sort of the runs the
 * items already form (a set-aside often has long ones, rising or falling)
 * that yields every few thousand comparisons, so that a large set-aside is
 * not one long call.
 */
function* mergeSorted(items: number[], cmp: CompareItems): Steps<number[]> {
  const n = items.length;
  let from = items.slice();
  let to: number[] = new Array(n);
  let budget = STEP_ROWS;
  // Run r is from[bounds[r], bounds[r + 1]); falling runs are turned.
  let bounds = [0];
  for (let i = 0; i < n; ) {
    let j = i + 1;
    if (j < n) {
      const falling = cmp(from[i], from[j]) > 0;
      for (j++; j < n && cmp(from[j - 1], from[j]) > 0 === falling; ) j++;
      if (falling) reverseRange(from, i, j);
    }
    bounds.push(j);
    budget -= j - i;
    if (budget <= 0) {
      budget = STEP_ROWS;
      yield;
    }
    i = j;
  }
  while (bounds.length > 2) {
    const merged = [0];
    for (let r = 0; r + 1 < bounds.length; r += 2) {
      const lo = bounds[r];
      const mid = bounds[r + 1];
      const hi = r + 2 < bounds.length ? bounds[r + 2] : mid;
      let i = lo;
      let j = mid;
      let k = lo;
      // Runs already in order one after the other cost one comparison.
      const apart = mid < hi && cmp(from[mid - 1], from[mid]) > 0;
      while (apart && i < mid && j < hi) {
        to[k++] = cmp(from[j], from[i]) < 0 ? from[j++] : from[i++];
        if (--budget <= 0) {
          budget = STEP_ROWS;
          yield;
        }
      }
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
      merged.push(hi);
    }
    [from, to] = [to, from];
    bounds = merged;
  }
  return from;
}

function reverseRange(items: number[], from: number, to: number): void {
  for (let i = from, j = to - 1; i < j; i++, j--) {
    const x = items[i];
    items[i] = items[j];
    items[j] = x;
  }
}

// Merges sorted `few` into sorted `many`, finding each place by binary search.
function* mergeInto(many: number[], few: number[], cmp: CompareItems): Steps<number[]> {
  const out: number[] = new Array(many.length + few.length);
  let k = 0;
  let from = 0;
  let work = 0;
  for (const x of few) {
    let lo = from;
    let hi = many.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (cmp(many[mid], x) < 0) lo = mid + 1;
      else hi = mid;
    }
    work += lo - from + 16;
    while (from < lo) out[k++] = many[from++];
    out[k++] = x;
    if (work >= STEP_ROWS) {
      work = 0;
      yield;
    }
  }
  while (from < many.length) out[k++] = many[from++];
  return out;
}
