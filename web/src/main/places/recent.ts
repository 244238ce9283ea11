// The recent items: one virtual folder of the files used lately.
import { RECENT } from '../path/pathKinds';
import type { PlaceModule } from './place';

export const recent: PlaceModule = {
  kind: 'recent',
  owns: (path) => path === RECENT,
  create: (env) => ({
    kind: 'recent',
    owns: recent.owns,
    list: () => env.api.recentFiles(),
    parent: () => ({ path: env.home() }),
  }),
};
