// The search dialog over the window: the overlay it opens as, rooted at a
// local folder, and its view, loaded on first use.
import { overlayView } from '../ops/overlays/lazyOverlay';

export type SearchOverlay = { kind: 'search'; root: string };

export const SEARCH_VIEWS = {
  search: overlayView(() => import('./views/search')),
};
