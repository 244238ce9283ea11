import { describe, expect, it } from 'vitest';
import { CommandError } from '../../../shell/commandError';
import { defaultSettings } from '../../../settings/settings';
import { newPanelState } from '../../panel/panelState';
import { BUILTIN_ZIP } from './place';
import type { Row } from '../../types';
import { createJobs, type JobChip } from '../../ops/jobs/jobs';
import { type ArchiveApi, createArchiveFlows, splitExtensions } from './flows';
import type { DialogRequest } from '../../ops/flows/requests';
import { localPlaces } from '../remote/standIn';

const secret: Row = { name: 's.txt', path: 'd/s.txt', isDir: false, size: 1, modified: 0, ext: 'txt', hidden: false, readonly: false };

/** Flows over an archive whose password is "right"; the dialog answers from `typed` (null cancels). */
function setup(typed: (string | null)[]) {
  const asked: string[] = [];
  const toasts: string[] = [];
  const extracted: { dest: string; strip: string; password: string | null }[] = [];
  let chips: JobChip[] = [];
  const api = {
    zipExtract: async (_a: string, _t: unknown, strip: string, dest: string, password?: string | null) => {
      if (!password) throw new CommandError('PASSWORD_REQUIRED', 'PASSWORD_REQUIRED');
      if (password !== 'right') throw new CommandError('PASSWORD_WRONG', 'PASSWORD_WRONG');
      extracted.push({ dest, strip, password });
      return 1;
    },
    tempDir: async () => '/tmp/bm',
  } as unknown as ArchiveApi;
  const panel = { ...newPanelState('/x', { key: 'name', asc: true }), archive: { plugin: BUILTIN_ZIP, path: '/x/a.zip', all: [], inner: 'd' } };
  const flows = createArchiveFlows({
    api,
    panels: { refreshPanel: () => undefined, places: localPlaces(async () => []) } as never,
    panel: () => panel,
    rows: () => [],
    active: () => 0,
    settings: () => defaultSettings(),
    toast: (m) => toasts.push(m),
    dialog: (req: DialogRequest | null) => {
      if (req?.kind !== 'input') return;
      asked.push(req.message ?? '');
      const answer = typed.shift();
      if (answer === null || answer === undefined) req.onCancel?.();
      else req.onOk(answer);
    },
    jobs: createJobs({ get: () => chips, set: (f) => (chips = f(chips)) }, { setTimeout: () => 0 }),
    newJobId: () => 'job-1',
  });
  return { flows, asked, toasts, extracted, chips: () => chips };
}

describe('the password loop', () => {
  it('a wrong password asks again with the wrong-password text; the right one extracts, each file into a folder of its own', async () => {
    const s = setup(['wrong', 'right']);
    const path = await s.flows.extractToTemp({ plugin: BUILTIN_ZIP, path: '/x/a.zip', all: [], inner: 'd' }, secret);
    expect(s.asked).toEqual([
      "'a.zip' is password-protected. Enter its password:",
      "Wrong password. Enter the password for 'a.zip' again:",
    ]);
    expect(s.extracted).toHaveLength(1);
    expect(s.extracted[0].strip).toBe('d');
    expect(path).toBe(`${s.extracted[0].dest}/s.txt`);
    expect(s.extracted[0].dest).toMatch(/^\/tmp\/bm\/arc-/);
    const again = await s.flows.extractToTemp({ plugin: BUILTIN_ZIP, path: '/x/a.zip', all: [], inner: 'd' }, secret);
    expect(s.asked).toHaveLength(2); // the password is remembered
    expect(again).not.toBe(path);
  });

  it('cancelling the prompt ends the job as cancelled, with its toast', async () => {
    const s = setup([null]);
    const rows = [{ ...secret }];
    await s.flows.extractRowsTo(0, { plugin: BUILTIN_ZIP, path: '/x/a.zip', all: [], inner: 'd' }, rows, '/out', false);
    expect(s.chips().map((c) => c.status)).toEqual(['cancelled']);
    expect(s.toasts).toEqual(['Extraction cancelled']);
  });

  it('without prompting, a password-protected archive says so', async () => {
    const s = setup([]);
    await expect(s.flows.extractToTemp({ plugin: BUILTIN_ZIP, path: '/x/a.zip', all: [], inner: '' }, secret, false))
      .rejects.toBe('This archive is password-protected');
  });
});

it('extensions split at semicolons, commas and blanks', () => {
  expect(splitExtensions('7z, rar  zip;;')).toEqual(['7z', 'rar', 'zip']);
});
