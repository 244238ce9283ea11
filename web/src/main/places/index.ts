// Every kind of location in the order they are asked whether they own a
// path; the local disk comes last and owns the rest.
import { local } from './local';
import { network } from './network';
import type { Place, PlaceEnv, PlaceKind, PlaceModule } from './place';
import { recent } from './recent';
import { archive } from './archive';
import { remote } from './slots';
import { smart } from './smart';

export type { Place, PlaceApi, PlaceEnv, PlaceKind, Up } from './place';

const PLACES: readonly PlaceModule[] = [recent, network, smart, archive, remote, local];

function moduleOf(path: string): PlaceModule {
  return PLACES.find((p) => p.owns(path)) ?? local;
}

/** The kind of location a path addresses, from the path alone. */
export function placeKind(path: string): PlaceKind {
  return moduleOf(path).kind;
}

export interface Places {
  of(path: string): Place;
}

/** The places of one window over its environment. */
export function createPlaces(env: PlaceEnv): Places {
  const made = new Map<PlaceKind, Place>(PLACES.map((p) => [p.kind, p.create(env)]));
  return { of: (path) => made.get(moduleOf(path).kind)! };
}
