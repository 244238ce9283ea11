// Archives a panel shows: the packers and the rows of one folder inside an
// archive (`place.ts`), what the operations do there (`flows.ts` and its
// parts) and the verbs the file operations call (`verbs.ts`).
export * from './place';
export { createArchiveFlows, pluginAddedText, splitExtensions, stem } from './flows';
export type { ArchiveApi, ArchiveFlowDeps, ArchiveFlows, ArchivePanels } from './flows';
export { createArchiveVerbs } from './verbs';
