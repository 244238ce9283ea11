// The version-control panel over the window: the overlay it opens as (a
// panel's branch chip opens it on the working copy's root) and its view,
// loaded on first use.
import { overlayView } from '../ops/overlays/lazyOverlay';

export type VcsOverlay = { kind: 'vcs'; root: string };

export const VCS_VIEWS = {
  vcs: overlayView(() => import('./views/vcs')),
};
