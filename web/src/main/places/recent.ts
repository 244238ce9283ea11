// The recent items: one virtual folder of the files used lately.
import { RECENT } from '../path/pathKinds';
import { virtualFolder } from './folder';
import type { PlaceModule } from './place';

export const recent: PlaceModule = {
  kind: 'recent',
  owns: (path) => path === RECENT,
  create: (env) => ({
    kind: 'recent',
    owns: recent.owns,
    list: () => env.api.recentFiles(),
    folder: (path) => virtualFolder(path, env.files),
    parent: () => ({ path: env.home() }),
  }),
};
