import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type CanvasIo, canvasRenameItem, clearCanvasCache } from './cache';
import { itemTable, parseCanvas, serializeCanvas } from './document';
import { mergeDocuments } from './merge';
import { CanvasSync, loadCanvasDocument } from './sync';
import { type CanvasDocument, emptyDocument } from './types';

/** One folder's document file, as the back end keeps it. */
class FakeDisk implements CanvasIo {
  text: string | null = null;
  writes = 0;
  failLoad: string | null = null;
  async load(): Promise<string | null> {
    if (this.failLoad) throw new Error(this.failLoad);
    return this.text;
  }
  async save(_dir: string, json: string): Promise<unknown> {
    this.writes++;
    this.text = json;
    return null;
  }
  get doc(): CanvasDocument {
    const r = parseCanvas(this.text);
    if (r.kind !== 'ok') throw new Error(r.kind);
    return r.doc;
  }
}

function docWith(items: Record<string, { x: number; y: number }>, extra: Partial<CanvasDocument> = {}): CanvasDocument {
  const d = { ...emptyDocument(), ...extra };
  d.items = itemTable();
  Object.assign(d.items, items);
  return d;
}

/** A board as the view keeps it: its document and its listing. */
class FakeBoard {
  doc: CanvasDocument;
  blockedWith: string | null = null;
  sync!: CanvasSync;
  constructor(public listed: string[]) {
    this.doc = emptyDocument();
  }
  static async open(disk: FakeDisk, listed: string[]): Promise<FakeBoard> {
    const b = new FakeBoard(listed);
    const loaded = await loadCanvasDocument('/f', disk);
    b.sync = new CanvasSync('/f', loaded, {
      snapshot: () => structuredClone(b.doc),
      listedKeys: () => new Set(b.listed),
      apply: (doc) => { b.doc = structuredClone(doc); },
      renamed: (from, to) => {
        const items = itemTable();
        for (const [k, v] of Object.entries(b.doc.items)) items[k === from ? to : k] = v;
        b.doc.items = items;
      },
      blocked: (reason) => { b.blockedWith = reason; },
    }, disk);
    b.doc = structuredClone(b.sync.document);
    return b;
  }
  move(key: string, x: number, y: number) {
    b_items(this.doc)[key] = { x, y };
    this.sync.markDirty();
  }
}
const b_items = (d: CanvasDocument) => d.items;

beforeEach(() => {
  clearCanvasCache();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('the save pipeline', () => {
  it('writes 500 ms after the last change, not before', async () => {
    const disk = new FakeDisk();
    const board = await FakeBoard.open(disk, ['a.png']);
    board.move('a.png', 1, 1);
    await vi.advanceTimersByTimeAsync(300);
    board.move('a.png', 2, 2);
    await vi.advanceTimersByTimeAsync(400);
    expect(disk.writes).toBe(0);
    await vi.advanceTimersByTimeAsync(200);
    expect(disk.writes).toBe(1);
    expect(disk.doc.items['a.png']).toEqual({ x: 2, y: 2 });
  });

  it("drops a deleted file's item and its connectors on the timer save", async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 0, y: 0 }, 'b.png': { x: 200, y: 0 } }, {
      edges: [{ id: 'e1', from: 'file:a.png', to: 'file:b.png', fromSide: 'right', toSide: 'left' }],
    }));
    const board = await FakeBoard.open(disk, ['a.png', 'b.png']);
    board.listed = ['a.png'];
    board.move('a.png', 5, 5);
    await vi.advanceTimersByTimeAsync(500);
    expect(Object.keys(disk.doc.items)).toEqual(['a.png']);
    expect(disk.doc.edges).toEqual([]);
    expect(Object.keys(board.doc.items)).toEqual(['a.png']);
  });

  it('keeps unlisted items when saving on close', async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 0, y: 0 }, 'hidden.png': { x: 9, y: 9 } }));
    const board = await FakeBoard.open(disk, ['a.png']);
    board.move('a.png', 5, 5);
    await board.sync.close();
    expect(disk.doc.items).toEqual({ 'a.png': { x: 5, y: 5 }, 'hidden.png': { x: 9, y: 9 } });
  });

  it('two boards of one folder keep both moves', async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 0, y: 0 }, 'b.png': { x: 200, y: 0 } }));
    const one = await FakeBoard.open(disk, ['a.png', 'b.png']);
    clearCanvasCache(); // the second board is a viewer window: same file, no shared cache
    const two = await FakeBoard.open(disk, ['a.png', 'b.png']);
    one.move('a.png', 10, 10);
    two.move('b.png', 300, 30);
    await vi.advanceTimersByTimeAsync(500);
    expect(disk.doc.items).toEqual({ 'a.png': { x: 10, y: 10 }, 'b.png': { x: 300, y: 30 } });
  });

  it('an announcement reaches the other board of the page but not the sender', async () => {
    const disk = new FakeDisk();
    const one = await FakeBoard.open(disk, ['a.png', 'b.png']);
    const two = await FakeBoard.open(disk, ['a.png', 'b.png']);
    const applied = vi.spyOn(one.sync as unknown as { received: (d: CanvasDocument) => void }, 'received');
    two.move('b.png', 1, 2);
    one.move('a.png', 7, 7);
    await vi.advanceTimersByTimeAsync(500);
    expect(two.doc.items).toEqual({ 'a.png': { x: 7, y: 7 }, 'b.png': { x: 1, y: 2 } });
    expect(one.doc.items).toEqual({ 'a.png': { x: 7, y: 7 }, 'b.png': { x: 1, y: 2 } });
    expect(applied).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['not JSON', '{"version":1,"items":', null],
    ['version 2', '{"version":2,"items":{}}', null],
    ['unreadable', null, 'stream did not contain valid UTF-8'],
  ])('never writes over a %s file, and says so', async (_what, text, failLoad) => {
    const disk = new FakeDisk();
    disk.text = text;
    disk.failLoad = failLoad;
    const board = await FakeBoard.open(disk, ['a.png']);
    expect(board.sync.blocked).not.toBeNull();
    board.move('a.png', 1, 1);
    await vi.advanceTimersByTimeAsync(500);
    await board.sync.close();
    expect(disk.writes).toBe(0);
    expect(disk.text).toBe(text);
    expect(board.sync.dirty).toBe(true);
  });

  it('writes again once the bad file is gone', async () => {
    const disk = new FakeDisk();
    disk.text = 'garbage';
    const board = await FakeBoard.open(disk, ['a.png']);
    board.move('a.png', 1, 1);
    await vi.advanceTimersByTimeAsync(500);
    expect(board.blockedWith).toBeNull(); // blocked from the start: no change to report
    disk.text = null;
    board.move('a.png', 2, 2);
    await vi.advanceTimersByTimeAsync(500);
    expect(disk.doc.items['a.png']).toEqual({ x: 2, y: 2 });
    expect(board.sync.blocked).toBeNull();
  });

  it('places nothing on disk until something changes', async () => {
    const disk = new FakeDisk();
    const board = await FakeBoard.open(disk, ['a.png']);
    await vi.advanceTimersByTimeAsync(2000);
    await board.sync.close();
    expect(disk.writes).toBe(0);
  });
});

describe('renames', () => {
  it('a rename in other letter case changes nothing', async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 1, y: 1 } }));
    const before = disk.text;
    await canvasRenameItem('/f', 'A.png', 'a.PNG', disk);
    expect([disk.text, disk.writes]).toEqual([before, 0]);
  });

  it('moves the item and the connectors in the file, the cache and open boards', async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 1, y: 1 } }, {
      notes: [{ id: 'n', x: 0, y: 0, w: 200, h: 120, text: '' }],
      edges: [{ id: 'e', from: 'file:a.png', to: 'obj:n', fromSide: 'right', toSide: 'left' }],
    }));
    const board = await FakeBoard.open(disk, ['a.png']);
    await canvasRenameItem('/f', 'a.png', '새 이름.PNG', disk);
    expect(disk.doc.items).toEqual({ '새 이름.png': { x: 1, y: 1 } });
    expect(disk.doc.edges[0].from).toBe('file:새 이름.png');
    expect(Object.keys(board.doc.items)).toEqual(['새 이름.png']);
    const again = await loadCanvasDocument('/f/', disk);
    expect(again.kind === 'ok' && Object.keys(again.doc.items)).toEqual(['새 이름.png']);
  });

  it('waits for a save already writing, so that save never brings the old name back', async () => {
    const disk = new FakeDisk();
    disk.text = serializeCanvas(docWith({ 'a.png': { x: 1, y: 1 } }));
    const board = await FakeBoard.open(disk, ['a.png']);
    // The save holds its write until released.
    let release!: () => void;
    const held = new Promise<void>((done) => { release = done; });
    const plainSave = disk.save.bind(disk);
    disk.save = async (dir, json) => {
      if (disk.writes === 0) await held;
      return plainSave(dir, json);
    };
    board.doc.items['a.png'] = { x: 50, y: 60 };
    board.sync.markDirty();
    const saving = board.sync.flush();
    await vi.advanceTimersByTimeAsync(0);
    const renaming = canvasRenameItem('/f', 'a.png', 'b.png', disk);
    await vi.advanceTimersByTimeAsync(0);
    release();
    await Promise.all([saving, renaming]);
    expect(disk.doc.items).toEqual({ 'b.png': { x: 50, y: 60 } });
    expect(Object.keys(board.doc.items)).toEqual(['b.png']);
  });
});

describe('mergeDocuments', () => {
  const note = (id: string, text: string) => ({ id, x: 0, y: 0, w: 200, h: 120, text });
  it('takes mine where it changed, theirs elsewhere, a deletion loses to an edit', () => {
    const base = docWith({ a: { x: 0, y: 0 }, b: { x: 0, y: 0 }, c: { x: 0, y: 0 } }, { notes: [note('n1', ''), note('n2', '')] });
    const mine = docWith({ a: { x: 1, y: 1 }, b: { x: 0, y: 0 }, d: { x: 4, y: 4 } }, { notes: [note('n2', 'mine'), note('n1', '')] });
    const theirs = docWith({ a: { x: 9, y: 9 }, b: { x: 2, y: 2 }, c: { x: 0, y: 0 } }, { notes: [note('n3', 'new'), note('n1', 'theirs')] });
    const m = mergeDocuments(base, mine, theirs);
    expect(m.items).toEqual({ a: { x: 1, y: 1 }, b: { x: 2, y: 2 }, d: { x: 4, y: 4 } });
    expect(m.notes.map((n) => [n.id, n.text])).toEqual([['n2', 'mine'], ['n1', 'theirs'], ['n3', 'new']]);
  });

  it('keeps connectors only while both ends exist', () => {
    const edge = (id: string, from: string, to: string) => ({ id, from, to, fromSide: 'right' as const, toSide: 'left' as const });
    const mine = docWith({ a: { x: 0, y: 0 } }, {
      notes: [note('n', '')],
      edges: [edge('e1', 'file:a', 'obj:n'), edge('e2', 'file:gone', 'obj:n'), edge('e3', 'file:a', 'obj:nothing')],
    });
    expect(mergeDocuments(emptyDocument(), mine, emptyDocument(), new Set(['a'])).edges.map((e) => e.id)).toEqual(['e1']);
  });
});
