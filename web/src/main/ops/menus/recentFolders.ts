// Visited folders for the palette, best first.
import { type Frecency, topByScore } from '../../panel/frecency';

export const PALETTE_FOLDERS = 200;

export const frecencyPaths = (f: Frecency, now = Date.now()): string[] => topByScore(f, PALETTE_FOLDERS, now);
