// The recent items: one virtual folder of the files used lately.
import { RECENT } from '../../path/pathKinds';
import { VIRTUAL_LOCAL_FILES } from '../abilities';
import { virtualFolder } from '../folder';
import type { PlaceModule } from '../place';

export const recent: PlaceModule = {
  kind: 'recent',
  location: VIRTUAL_LOCAL_FILES,
  owns: (path) => path === RECENT,
  create: (env) => ({
    kind: 'recent',
    owns: recent.owns,
    list: () => env.api.recentFiles(),
    folder: (path) => virtualFolder(path, env.files),
    parent: () => ({ path: env.home() }),
  }),
};
