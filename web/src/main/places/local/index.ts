// Folders whose rows are files of the local disk: the disk's own folders and
// the virtual ones (recent items, smart folders).
export { local } from './place';
export { recent } from './recent';
export { smart } from './smart';
export { createLocalVerbs } from './verbs';
export type { LocalVerbDeps } from './verbs';
