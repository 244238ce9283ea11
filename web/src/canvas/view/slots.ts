// The pieces of the board drawn by the live-card, folder and drawing modules.
import type { ComponentType } from 'react';
import { DrawingLayer, type DrawingLayerProps } from '../draw';
import { FolderBody, LiveBody, hasLivePreview, isLiveDirty } from '../live';
import type { CardSlots } from './Card';

export const boardSlots: CardSlots & { DrawingLayer?: ComponentType<DrawingLayerProps> } = {
  LiveBody,
  FolderBody,
  DrawingLayer,
  hasLive: hasLivePreview,
  keepLive: isLiveDirty,
};
