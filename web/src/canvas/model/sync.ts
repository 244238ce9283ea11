// The save pipeline of one open board: changes mark it dirty and restart a
// 500 ms timer; a save re-reads the file, merges base, mine and theirs,
// writes, and tells the folder's other boards. A file that is not a valid
// document is never written over: the board keeps its changes and says so.
import {
  type CanvasIo, type CanvasListener, announceCanvas, cacheDocument, cachedDocument, inTurn, listenCanvas, renamedDocument,
} from './cache';
import { type ParseResult, parseCanvas, serializeCanvas } from './document';
import { mergeDocuments } from './merge';
import { type CanvasDocument, SAVE_DELAY_MS, emptyDocument } from './types';

/** What the board tells the pipeline and hears from it. */
export interface CanvasSyncHost {
  /** The board now: stored items overlaid with the card positions, the objects, the viewport. */
  snapshot(): CanvasDocument;
  /** Lower-cased names of every entry of the folder (unfiltered); empty while nothing is listed. */
  listedKeys(): ReadonlySet<string>;
  /** Keys of `snapshot()` whose item is only the board's grid place (never stored, never moved). */
  gridPlaced?(): ReadonlySet<string>;
  /** The board's document after a merge with the file or with another board's save. */
  apply(doc: CanvasDocument): void;
  /** An entry was renamed (lower-cased keys): move its card and re-point its connectors. */
  renamed?(fromKey: string, toKey: string): void;
  /** The file is not a document the board may write over (reason), or is writable again (null). */
  blocked?(reason: string | null): void;
}

/** The folder's document: the page cache first, else the file. A read failure is "invalid", never "absent". */
export async function loadCanvasDocument(dir: string, io: CanvasIo): Promise<ParseResult> {
  const cached = cachedDocument(dir);
  if (cached) return { kind: 'ok', doc: cached };
  let result: ParseResult;
  try {
    result = parseCanvas(await io.load(dir));
  } catch (e) {
    result = { kind: 'invalid', reason: errorText(e) };
  }
  if (result.kind === 'ok') cacheDocument(dir, result.doc);
  return result;
}

const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export class CanvasSync {
  private base: CanvasDocument;
  private dirtyFlag = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private closed = false;
  private blockedReason: string | null;
  private readonly listener: CanvasListener;
  private readonly stopListening: () => void;

  /** `loaded`: what `loadCanvasDocument` answered for `dir`. */
  constructor(readonly dir: string, loaded: ParseResult, private readonly host: CanvasSyncHost, private readonly io: CanvasIo) {
    this.base = loaded.kind === 'ok' ? loaded.doc : emptyDocument();
    this.blockedReason = loaded.kind === 'invalid' ? loaded.reason : null;
    this.listener = { updated: (doc) => this.received(doc), renamed: (a, b) => this.renamed(a, b) };
    this.stopListening = listenCanvas(dir, this.listener);
  }

  /** The document the board opens with (empty for an absent or invalid file). */
  get document(): CanvasDocument {
    return this.base;
  }

  get dirty(): boolean {
    return this.dirtyFlag;
  }

  /** Why the file is left alone, or null when saves go through. */
  get blocked(): string | null {
    return this.blockedReason;
  }

  /** A change: save 500 ms after the last one. */
  markDirty(): void {
    if (this.closed) return;
    this.dirtyFlag = true;
    this.clearTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.enqueue(true);
    }, SAVE_DELAY_MS);
  }

  /** Save now if dirty (switching folder); unlisted items are kept. */
  flush(): Promise<void> {
    this.clearTimer();
    return this.enqueue(false);
  }

  /** Save what is pending and stop listening; the board hears nothing more. */
  close(): Promise<void> {
    const done = this.flush();
    this.closed = true;
    this.stopListening();
    return done;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private enqueue(onTimer: boolean): Promise<void> {
    return inTurn(this.dir, () => this.save(onTimer)).catch(() => undefined);
  }

  private async save(onTimer: boolean): Promise<void> {
    if (!this.dirtyFlag) return;
    this.dirtyFlag = false;
    const listed = this.host.listedKeys();
    const keep = onTimer && listed.size > 0 ? listed : undefined;
    const mine = this.host.snapshot();
    const gridOnly = this.host.gridPlaced?.();
    cacheDocument(this.dir, mine);
    const disk = await this.readDisk();
    if (disk.kind === 'invalid') {
      this.dirtyFlag = true;
      this.setBlocked(disk.reason);
      return;
    }
    const merged = mergeDocuments(this.base, mine, disk.kind === 'ok' ? disk.doc : emptyDocument(), keep, gridOnly);
    const text = serializeCanvas(merged);
    try {
      if (disk.text !== text) await this.io.save(this.dir, text);
    } catch {
      // Not reported: the board stays dirty and the next change (or closing) tries again.
      this.dirtyFlag = true;
      return;
    }
    this.base = merged;
    cacheDocument(this.dir, merged);
    this.setBlocked(null);
    announceCanvas(this.dir, merged, this.listener);
    // Edits made while the file was read and written stay on top of the merge.
    if (!this.closed) this.host.apply(mergeDocuments(mine, this.host.snapshot(), merged, keep));
  }

  private async readDisk(): Promise<ParseResult & { text?: string | null }> {
    try {
      const text = await this.io.load(this.dir);
      return { ...parseCanvas(text), text };
    } catch (e) {
      return { kind: 'invalid', reason: errorText(e) };
    }
  }

  private setBlocked(reason: string | null): void {
    if (reason === this.blockedReason) return;
    this.blockedReason = reason;
    if (!this.closed) this.host.blocked?.(reason);
  }

  private received(doc: CanvasDocument): void {
    if (this.closed) return;
    const merged = mergeDocuments(this.base, this.host.snapshot(), doc, undefined, this.host.gridPlaced?.());
    this.base = doc;
    this.host.apply(merged);
  }

  private renamed(fromKey: string, toKey: string): void {
    if (this.closed) return;
    this.base = renamedDocument(this.base, fromKey, toKey) ?? this.base;
    this.host.renamed?.(fromKey, toKey);
  }
}
