// The network: remotes as folders (`place.ts`, `folder.ts`), the window's
// remote services (`services.ts`), what the operations do in network folders
// (`flows.ts`, `transfers.ts`) and the verbs the file operations call.
export { network } from './place';
export { remoteFolder } from './folder';
export type { RemoteFolder, RemoteRow } from './folder';
export { createRemoteFlows, freshTempFolder } from './flows';
export type { RemoteFlowApi, RemoteFlowDeps, RemoteFlows } from './flows';
export { createRemote, netConfig, requestTitle } from './services';
export type { Remote, RemoteApi, RemoteDeps, WfxRequest } from './services';
export { createRemoteVerbs } from './verbs';
