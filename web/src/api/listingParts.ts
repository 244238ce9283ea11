// The parts of folders listed in parts that come as events ("listing-part"
// {listId, index, part: a packed listing with "more"}), handed to whoever
// listens for that listing's id; parts of other listings are not even read.
import { eventsReady, listen } from '../shell';
import { type PackedEntries, unpackEntries, unpackEntriesInSlices } from '../shell/packedEntries';
import type { FileEntry } from './records';

interface PartEvent {
  listId: string;
  index: number;
  part: PackedEntries;
}

/**
 * A part as it arrived: its records are read only when asked for, so that a
 * burst of parts costs the page little until it takes them one by one; given
 * `pause`, in slices of a few milliseconds with a pause after each.
 */
export interface ArrivedPart {
  more: boolean;
  read(pause?: () => Promise<void>): FileEntry[] | Promise<FileEntry[]>;
}

// A part is read in slices this long: the window draws and answers between them.
const READ_SLICE_MS = 12;

type OnPart = (index: number, part: ArrivedPart) => void;

const listeners = new Map<string, OnPart>();
let listening: Promise<unknown> | null = null;

/** A packed part as it arrived, read when asked for (in slices of `sliceMs` when given a pause). */
export function arrivedPart(part: PackedEntries, sliceMs = READ_SLICE_MS): ArrivedPart {
  const read = (pause?: () => Promise<void>) => (pause ? unpackEntriesInSlices(part, pause, sliceMs, 0) : unpackEntries(part));
  return { more: part.more === true, read };
}

function route({ payload }: { payload: PartEvent }) {
  listeners.get(payload.listId)?.(payload.index, arrivedPart(payload.part));
}

/** Hears the parts after the first of the listing `listId`; resolves once events are heard, with the end of hearing. */
export async function listenListingParts(listId: string, onPart: OnPart): Promise<() => void> {
  listeners.set(listId, onPart);
  // Parts sent before the page's event stream is open would be lost.
  listening ??= listen<PartEvent>('listing-part', route).then(eventsReady);
  try {
    await listening;
  } catch (e) {
    listeners.delete(listId);
    listening = null;
    throw e;
  }
  return () => listeners.delete(listId);
}
