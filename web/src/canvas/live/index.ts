// Cards that show more than a tile: live previews and expanded folders.
export { liveCardMayClose, liveCardsMayClose, isLiveDirty } from './dirty';
export { FolderBody, type FolderBodyProps } from './FolderBody';
export { LiveBody, type LiveBodyProps } from './LiveBody';
export { hasLivePreview, isPlayable, liveDescriptor } from './liveKind';
