// Folders listed in parts: the panel shows the rows known so far, sorted as
// the whole will be, keeps the cursor and the selection on their rows, and
// ends with exactly the rows the whole listing gives.
import { beforeEach, describe, expect, it } from 'vitest';
import type { ArrivedPart } from '../api/listingParts';
import { type PanelApi, createController } from './controller';
import { computeVisibleRows, newPanelState } from './panel/panelState';
import { footerText } from './panel/footer';
import { defaultSettings } from '../settings/settings';
import { memoryWindowStores } from './memoryStores';
import type { FileEntry, SortKey } from './types';

const DIR = '/big';

// A folder in the order a file system might enumerate it: folders among
// files, numbers in names, equal sizes and times, names differing in case.
function folder(n: number): FileEntry[] {
  const out: FileEntry[] = [];
  for (let i = 0; i < n; i++) {
    const isDir = i % 7 === 3;
    const name = isDir ? `Folder ${(i * 37) % 101}` : `${i % 5 === 0 ? 'IMG' : 'img'}_${(i * 7919) % 1000}.${['jpg', 'txt', 'PNG'][i % 3]}`;
    out.push({
      name: `${name}${i % 11 === 0 ? ' copy' : ''}`,
      path: `${DIR}/${name}`,
      isDir,
      size: isDir ? 0 : (i * 104729) % 5000,
      modified: 1_700_000_000_000 + ((i * 15485863) % 86_400_000),
      ext: isDir ? '' : ['jpg', 'txt', 'PNG'][i % 3],
      hidden: false,
      readonly: false,
    });
  }
  return out;
}

// The listing cut into parts as the back end sends them.
function inParts(entries: FileEntry[], sizes: number[]): FileEntry[][] {
  const parts: FileEntry[][] = [];
  let at = 0;
  for (const size of sizes) {
    parts.push(entries.slice(at, at + size));
    at += size;
  }
  parts.push(entries.slice(at));
  return parts;
}

// A back end whose later parts the test hands over one at a time.
function setup(listings: Record<string, FileEntry[][]>, showPartsUpTo?: number, sortPartsFrom?: number) {
  const hearing = new Map<string, (index: number, part: ArrivedPart) => void>();
  const streams: { id: string; path: string; next: number }[] = [];
  const cancelled: string[] = [];
  const api: PanelApi = {
    listDir: async (path) => (listings[path] ?? []).flat(),
    listDirStream: async (path, listId) => {
      const parts = listings[path];
      if (!parts) throw 'no such folder';
      streams.push({ id: listId, path, next: 1 });
      return { entries: parts[0], more: parts.length > 1 };
    },
    listenListingParts: async (listId, onPart) => {
      hearing.set(listId, onPart);
      return () => void hearing.delete(listId);
    },
    cancelJob: async (jobId) => {
      cancelled.push(jobId);
      return null;
    },
    listDirRecursive: async () => [],
    recentFiles: async () => [],
    openPath: async () => null,
    resolveShortcut: async () => null,
    everythingList: async () => [],
  };
  const stores = memoryWindowStores();
  const ctl = createController({ api, ...stores, settings: () => defaultSettings('en'), toast: () => undefined, loadingDelayMs: 0, showPartsEveryMs: 0, showPartsUpTo, sortPartsFrom });
  const settle = async () => {
    for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
  };
  /** Hands over the next part of the latest listing of `path`. */
  const deliver = async (path: string) => {
    const s = [...streams].reverse().find((x) => x.path === path)!;
    const parts = listings[path];
    const index = s.next++;
    hearing.get(s.id)?.(index, { more: index < parts.length - 1, read: () => parts[index] });
    await settle();
  };
  const panel = () => stores.panels.value[0];
  const names = () => ctl.rowsOf(0).map((r) => r.name);
  return { ctl, stores, streams, cancelled, deliver, settle, panel, names };
}

// The rows the whole listing gives in one go, as the panel sorts them.
function wholeRows(entries: FileEntry[], key: SortKey, asc: boolean) {
  const p = { ...newPanelState(DIR, { key, asc }), entries };
  return computeVisibleRows(p, { showHidden: false });
}

describe('a folder listed in parts', () => {
  beforeEach(() => localStorage.clear());

  const sorts: [SortKey, boolean][] = [
    ['name', true],
    ['name', false],
    ['size', true],
    ['size', false],
    ['modified', true],
    ['modified', false],
    ['ext', true],
  ];
  it.each(sorts)('shows each part sorted and ends identical to the whole listing (by %s, ascending %s)', async (key, asc) => {
    const entries = folder(900);
    const parts = inParts(entries, [20, 60, 300]);
    const t = setup({ [DIR]: parts });
    t.stores.panels.set(([a, b]) => [{ ...a, sortKey: key, sortAsc: asc }, b]);
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    // The first part is in the panel before the rest has come, sorted as the whole will be.
    expect(t.panel().cwd).toBe(DIR);
    expect(t.names()).toEqual(wholeRows(parts[0], key, asc).map((r) => r.name));
    expect(t.stores.loading.value[0]).toBe(true);
    let known = parts[0];
    for (let i = 1; i < parts.length; i++) {
      await t.deliver(DIR);
      known = [...known, ...parts[i]];
      if (i < parts.length - 1) expect(t.names()).toEqual(wholeRows(known, key, asc).map((r) => r.name));
    }
    expect(await loaded).toBe(true);
    const whole = wholeRows(entries, key, asc);
    expect(t.ctl.rowsOf(0)).toEqual(whole);
    // Folders first in either direction.
    const firstFile = whole.findIndex((r) => !r.isDir);
    expect(whole.slice(firstFile).some((r) => r.isDir)).toBe(false);
    expect(footerText(t.ctl.rowsOf(0), new Set())).toBe(footerText(whole, new Set()));
    expect(t.stores.loading.value[0]).toBe(false);
  });

  it.each(sorts)('sorted as its parts come, ends identical to the whole listing (by %s, ascending %s)', async (key, asc) => {
    // Hidden entries among them: the panel leaves them out and counts only the others.
    const entries = folder(1500).map((e, i) => (i % 13 === 4 ? { ...e, name: `.${e.name}`, hidden: true } : e));
    const parts = inParts(entries, [20, 60, 300, 1, 0, 400]);
    const t = setup({ [DIR]: parts }, 100, 50);
    t.stores.panels.set(([a, b]) => [{ ...a, sortKey: key, sortAsc: asc }, b]);
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    for (let i = 1; i < parts.length; i++) await t.deliver(DIR);
    expect(await loaded).toBe(true);
    const whole = wholeRows(entries, key, asc);
    expect(t.ctl.rowsOf(0)).toEqual(whole);
    expect(footerText(t.ctl.rowsOf(0), new Set())).toBe(footerText(whole, new Set()));
  });

  it('an order chosen while the parts come gives the whole in that order', async () => {
    const entries = folder(1200);
    const parts = inParts(entries, [20, 60, 300, 400]);
    const t = setup({ [DIR]: parts }, 100, 50);
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    await t.deliver(DIR);
    await t.deliver(DIR);
    t.stores.panels.set(([a, b]) => [{ ...a, sortKey: 'size', sortAsc: false }, b]);
    await t.deliver(DIR);
    await t.deliver(DIR);
    expect(await loaded).toBe(true);
    expect(t.ctl.rowsOf(0)).toEqual(wholeRows(entries, 'size', false));
  });

  it('past the rows it shows parts up to, the panel keeps what it shows until the whole has come', async () => {
    const entries = folder(900);
    const parts = inParts(entries, [20, 60, 300]);
    const t = setup({ [DIR]: parts }, 100);
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    await t.deliver(DIR);
    const upTo100 = wholeRows([...parts[0], ...parts[1]], 'name', true).map((r) => r.name);
    expect(t.names()).toEqual(upTo100);
    // 380 rows known: more than 100, so the panel waits for the whole.
    await t.deliver(DIR);
    expect(t.names()).toEqual(upTo100);
    await t.deliver(DIR);
    expect(await loaded).toBe(true);
    expect(t.ctl.rowsOf(0)).toEqual(wholeRows(entries, 'name', true));
  });

  it('keeps the cursor and the selection on their rows while parts come in', async () => {
    const entries = folder(600);
    const parts = inParts(entries, [50, 100]);
    const t = setup({ [DIR]: parts });
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    const rows = t.ctl.rowsOf(0);
    const [cursorRow, selectedRow] = [rows[7], rows[12]];
    t.ctl.setCursor(0, 7);
    t.ctl.toggleSelected(0, selectedRow.name);
    await t.deliver(DIR);
    await t.deliver(DIR);
    await loaded;
    expect(t.ctl.rowsOf(0)[t.panel().cursor].name).toBe(cursorRow.name);
    expect([...t.panel().selected]).toEqual([selectedRow.name]);
  });

  it('puts the cursor on the asked-for row once its part comes, unless it was moved', async () => {
    const entries = folder(300);
    const parts = inParts(entries, [30, 30]);
    const wanted = parts[2][5].name;
    const t = setup({ [DIR]: parts, '/other': inParts(entries, [30, 30]) });
    const loaded = t.ctl.loadFolder(0, DIR, wanted);
    await t.settle();
    await t.deliver(DIR);
    await t.deliver(DIR);
    await loaded;
    expect(t.ctl.rowsOf(0)[t.panel().cursor].name).toBe(wanted);

    const moved = t.ctl.loadFolder(0, '/other', wanted);
    await t.settle();
    t.ctl.setCursor(0, 3);
    const chosen = t.ctl.rowsOf(0)[3].name;
    await t.deliver('/other');
    await t.deliver('/other');
    await moved;
    expect(t.ctl.rowsOf(0)[t.panel().cursor].name).toBe(chosen);
  });

  it('leaving the folder cancels its listing; parts still on their way change nothing', async () => {
    const big = inParts(folder(400), [40, 40]);
    const t = setup({ [DIR]: big, '/small': [folder(3)] });
    const leftBehind = t.ctl.loadFolder(0, DIR);
    await t.settle();
    await t.ctl.loadFolder(0, '/small');
    await t.deliver(DIR);
    expect(await leftBehind).toBe(false);
    expect(t.cancelled).toEqual([t.streams[0].id]);
    expect(t.panel().cwd).toBe('/small');
    expect(t.names()).toEqual(wholeRows(folder(3), 'name', true).map((r) => r.name));
    expect(t.stores.loading.value[0]).toBe(false);
  });

  it('a refresh keeps the rows shown until the whole listing has come', async () => {
    const parts = inParts(folder(300), [40, 40]);
    const t = setup({ [DIR]: parts });
    const first = t.ctl.loadFolder(0, DIR);
    await t.settle();
    await t.deliver(DIR);
    await t.deliver(DIR);
    await first;
    const before = t.names();
    t.ctl.refreshPanel(0);
    await t.settle();
    await t.deliver(DIR);
    expect(t.names()).toEqual(before);
    await t.deliver(DIR);
    expect(t.names()).toEqual(before);
    expect(t.stores.loading.value[0]).toBe(false);
  });

  it('a change heard while the folder loads refreshes it once the listing is done', async () => {
    const parts = inParts(folder(200), [50]);
    const t = setup({ [DIR]: parts });
    const loaded = t.ctl.loadFolder(0, DIR);
    await t.settle();
    t.ctl.softRefresh(0);
    await t.settle();
    expect(t.streams.length).toBe(1);
    // The folder gained an entry behind where the listing had read.
    const added = { ...folder(1)[0], name: 'late arrival.txt', path: `${DIR}/late arrival.txt` };
    parts[1] = [...parts[1], added];
    await t.deliver(DIR);
    await loaded;
    await t.settle();
    expect(t.streams.length).toBe(2);
    await t.deliver(DIR);
    expect(t.names()).toContain('late arrival.txt');
  });
});
