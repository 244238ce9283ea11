// The document storage of the back end, as the boards reach it.
import { api } from '../../api';
import type { CanvasIo } from './cache';

export const canvasIo: CanvasIo = { load: (dir) => api.canvasLoad(dir), save: (dir, json) => api.canvasSave(dir, json) };
