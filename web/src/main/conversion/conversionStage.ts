// A stage for the conversion flows' tests: the flows over a panel of given
// rows, with the toasts, overlays, job chips and refreshes they caused.
import { extAsWritten } from '../../paths';
import { newPanelState } from '../panel/panelState';
import type { Row } from '../types';
import { createJobs, type JobChip } from '../ops/jobs/jobs';
import type { Overlay } from '../ops/overlays/overlays';
import { type ConversionApi, type ConversionDeps, type FfmpegStatus, createConversionFlows } from './conversion';
import { localPlaces } from '../places/remote/standIn';

export const fileRow = (name: string): Row => ({
  name, path: `/v/${name}`, isDir: false, size: 1, modified: 0, ext: extAsWritten(name), hidden: false, readonly: false,
});

export const found: FfmpegStatus = { found: true, path: '/usr/bin/ffmpeg', version: 'ffmpeg version 5.1.9-0+deb12u1 Copyright', managed: false, downloadSizeMb: 106 };

export function setup(api: Partial<ConversionApi>, rows: Row[] = [], panelPatch: object = {}, extra: Partial<ConversionDeps> = {}) {
  const toasts: [string, string | undefined][] = [];
  const opened: Overlay[] = [];
  let chips: JobChip[] = [];
  let refreshed = 0;
  let jobs = 0;
  const panel = { ...newPanelState('/v', { key: 'name', asc: true }), ...panelPatch };
  const flows = createConversionFlows({
    places: localPlaces(async () => []),
    api: api as ConversionApi,
    panel: () => panel,
    rows: () => rows,
    active: () => 0,
    toast: (m, type) => void toasts.push([m, type]),
    openOverlay: (o) => void opened.push(o),
    jobs: createJobs({ get: () => chips, set: (f) => (chips = f(chips)) }, { setTimeout: () => 0 }),
    newJobId: () => `job-${++jobs}`,
    refreshBoth: () => void refreshed++,
    ...extra,
  });
  return { flows, toasts, opened, chips: () => chips, refreshed: () => refreshed, panel };
}

