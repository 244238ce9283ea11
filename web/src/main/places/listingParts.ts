// A local folder listed in parts: the back end answers the first part as soon
// as it has read it and sends the others as events, each as soon as it is
// read, so the page sorts and draws while the back end reads on.
import type { api } from '../../api/api';
import type { ArrivedPart, listenListingParts } from '../../api/listingParts';
import type { FileEntry, ListingPart } from '../../api/records';
import { randomBase36 } from '../../api/ids';
import { CommandError } from '../../shell/commandError';
import { nextTask } from '../../shell/tasks';
import { addTo, stamp } from '../../shell/timings';

export type ListingPartsApi = Pick<typeof api, 'listDirStream' | 'cancelJob'> & { listenListingParts: typeof listenListingParts };

/**
 * A listing's rows and, where the back end numbers its change notices, the
 * number of the last one sent before the folder was read.
 */
export type ListedRows = FileEntry[] & { news?: number };
/** The notice number a listing's rows carry, if any. */
export const newsOf = (rows: readonly FileEntry[]): number | undefined => (rows as ListedRows).news;

/** Hears the entries known so far (one array, growing) after every part but the last. */
export type OnPart = (known: readonly FileEntry[]) => void;

/** What a listing nobody wants any more ends with (its code is a cancellation's). */
export const listingLeft = () => new CommandError('작업이 취소되었습니다', 'CANCELLED');

// While waiting for a part, how often to look whether the listing is still wanted.
const WANTED_CHECK_MS = 250;

let counter = 0;
/** A listing's id, which is also the job id that cancels it; unique across pages. */
export const newListingId = () => `list-${Date.now()}-${++counter}-${randomBase36(6)}`;

/**
 * Every entry of `path` in the folder's order, `onPart` hearing each part but
 * the last as it comes and `adjust` applied to each part. Once `wanted()`
 * answers false the back end's listing is cancelled and the promise rejects
 * with listingLeft().
 */
export async function listInParts(
  api: ListingPartsApi,
  path: string,
  onPart: OnPart,
  wanted: () => boolean = () => true,
  adjust: (part: FileEntry[]) => FileEntry[] = (part) => part,
): Promise<ListedRows> {
  const id = newListingId();
  const arrived = new Map<number, ArrivedPart>();
  let wake: (() => void) | null = null;
  const stopHearing = await api.listenListingParts(id, (index, part) => {
    // When the last part came, beside when the page took it: the page's timings tell the two apart.
    if (!part.more) stamp('parts:lastCame');
    arrived.set(index, part);
    wake?.();
  });
  const leave = () => {
    api.cancelJob(id).catch(() => undefined);
    return listingLeft();
  };
  try {
    const first: ListingPart = await api.listDirStream(path, id);
    arrived.set(0, { more: first.more, read: () => first.entries });
    const known: ListedRows = [];
    if (typeof first.news === 'number') known.news = first.news;
    for (let index = 0; ; index++) {
      while (!arrived.has(index)) {
        if (!wanted()) throw leave();
        await new Promise<void>((resolve) => {
          wake = resolve;
          setTimeout(resolve, WANTED_CHECK_MS);
        });
        wake = null;
      }
      const part = arrived.get(index)!;
      arrived.delete(index);
      // The time the page spent reading, not what ran in the pauses between slices.
      let paused = 0;
      const pause = async () => {
        const at = performance.now();
        await nextTask();
        paused += performance.now() - at;
      };
      const began = performance.now();
      for (const entry of adjust(await part.read(pause))) known.push(entry);
      addTo('parts:readMs', performance.now() - began - paused);
      if (!part.more) return known;
      if (!wanted()) throw leave();
      onPart(known);
      // One part a task: the window draws and answers between them.
      await nextTask();
    }
  } finally {
    stopHearing();
  }
}
