// Smart folders: saved searches of the whole-disk index, one folder each
// below "::smart".
import { t } from '../../../i18n/lang';
import { readSmartFolders } from '../../../settings/stored';
import { SMART, virtualLeaf, virtualParent } from '../../path/pathKinds';
import { VIRTUAL_LOCAL_FILES } from '../abilities';
import { virtualFolder } from '../folder';
import { folderRow, type PlaceModule } from '../place';

const MAX_HITS = 5000;

export const smart: PlaceModule = {
  kind: 'smart',
  location: VIRTUAL_LOCAL_FILES,
  owns: (path) => path === SMART || path.startsWith(`${SMART}\\`),
  create: (env) => ({
    kind: 'smart',
    owns: smart.owns,
    list: async (path) => {
      const list = readSmartFolders();
      if (path === SMART) return list.map((s) => folderRow(s.name, `${SMART}\\${s.name}`));
      const name = virtualLeaf(path);
      const found = list.find((s) => s.name === name);
      if (!found) throw t('스마트 폴더를 찾을 수 없습니다: {name}', 'Smart folder not found: {name}', { name });
      return env.api.everythingList(found.query, MAX_HITS);
    },
    // The top lists the saved searches themselves: they are not renamed in place.
    folder: (path) => virtualFolder(path, env.files, path !== SMART),
    parent: (path) => (path === SMART ? { path: env.home() } : { path: virtualParent(path), cursor: virtualLeaf(path) }),
  }),
};
