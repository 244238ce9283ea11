// The access layer as the rest of the pages import it.
export { api, type Api } from './api';
export { call, commandPayload } from './call';
export { COMMAND_KEYS, type CommandArgs, type CommandName } from './commandTable.gen';
export * from './desktop';
export { startDragOut } from './dragOut';
export * from './events';
export { formatDuration, formatSize, formatTime } from './format';
export * from './ids';
export { installLinkHandler, linkTarget } from './links';
export type * from './records';
export { fileUrl, mediaUrl, purImgUrl, windowLabel } from '../shell';
