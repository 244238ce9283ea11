// The one door from the pages to the back end. In the application window the
// WebKit message channel carries commands; in a plain browser (the loopback
// host used by browser tests) HTTP does. Nothing else in the pages knows which.
import type { ArchiveEntry, FileEntry, ListingPart } from '../api/records';
import { CommandError } from './commandError';
import { isPackedArchive, unpackArchive } from './packedArchive';
import { type PackedEntries, unpackEntriesInSlices } from './packedEntries';
import { callParsed, stampOnce } from './timings';

export { CommandError, errorCode } from './commandError';
export { timings } from './timings';

export type Unlisten = () => void;
export interface ShellEvent<T> {
  event: string;
  payload: T;
}
type Handler = (e: ShellEvent<unknown>) => void;

interface WireReply {
  ok?: unknown;
  err?: string;
  code?: string; // beside err: what the failure means
  bytes?: string; // base64
  entries?: PackedEntries; // a listing, packed
}

interface WebKitChannel {
  postMessage(message: string): Promise<string>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, WebKitChannel | undefined> };
    __bmEvent?: (event: string, payload: unknown) => void;
    __bmWindowLabel?: string;
    /** Set by the window host in the top frame only; gives the command key once. */
    __bmTakeCommandKey?: () => string;
  }
}

/** The window's own schemes (see src/shell/gtk_host.h). */
const FILE_SCHEME = 'bmfile';

const handlers = new Map<string, Set<Handler>>();
let eventSource: EventSource | null = null;

interface NativeChannel {
  post(message: string): Promise<string>;
  /** The run's command key; empty where the host gave none (any frame but the top one). */
  key: string;
}

/**
 * The window's command channel, taken when this module loads: before the
 * page has made any frame, so the key (and the post function) live only in
 * this closure, where no other frame can read or replace them.
 */
const native: NativeChannel | undefined = takeNativeChannel();

function takeNativeChannel(): NativeChannel | undefined {
  if (typeof window === 'undefined') return undefined;
  const channel = window.webkit?.messageHandlers?.bm;
  if (!channel) return undefined;
  const take = window.__bmTakeCommandKey;
  const given: unknown = typeof take === 'function' ? take() : '';
  const key = typeof given === 'string' && /^[0-9a-f]*$/.test(given) ? given : '';
  return { post: channel.postMessage.bind(channel), key };
}

const stringify = JSON.stringify;

/**
 * The text of one command message. The key (hex) is set in by hand, so that
 * neither a replaced `JSON.stringify` nor a planted `toJSON` ever sees it.
 */
export function commandMessage(key: string, cmd: string, args: unknown): string {
  return `{"key":"${key}","cmd":${stringify(cmd)},"args":${stringify(args ?? {})},"wire":"packed"}`;
}

/** Label of the window this page runs in ("main", "viewerwin-…"). */
export function windowLabel(): string {
  if (typeof window === 'undefined') return 'main';
  if (window.__bmWindowLabel) return window.__bmWindowLabel;
  const fromQuery = new URLSearchParams(window.location.search).get('window');
  return fromQuery ?? 'main';
}

function decodeBase64(b64: string): ArrayBuffer {
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out.buffer;
}

function unwrap<T>(reply: WireReply): T {
  if (reply.err !== undefined) throw new CommandError(reply.err, reply.code ?? '');
  if (reply.bytes !== undefined) return decodeBase64(reply.bytes) as T;
  return reply.ok as T;
}

// This page load's own name and the number of its next command.
const pageId = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('');
let nextSeq = 0;

// Set while the page goes away: the last commands (pending saves) must outlive it.
let leaving = false;
/** Browsers cap what requests that outlive the page may carry, all together. */
const KEEPALIVE_MAX = 60_000;

/** The page is going away: commands sent from now on are sent to outlive it where they can. */
export function markPageLeaving(): void {
  leaving = true;
}

/** Invokes a back-end command; rejects with a CommandError (the text and its code). */
export async function invoke<T = unknown>(cmd: string, args: unknown = {}): Promise<T> {
  const sent = performance.now();
  stampOnce('page:firstCommand');
  if (native) {
    const text = await native.post(commandMessage(native.key, cmd, args));
    return await parsed<T>(cmd, sent, Number.NaN, text);
  }
  const body = JSON.stringify(args ?? {});
  const res = await fetch(`/__bm/invoke/${encodeURIComponent(cmd)}`, {
    method: 'POST',
    keepalive: leaving && body.length < KEEPALIVE_MAX,
    credentials: 'same-origin',
    // Listings come packed (see packedEntries.ts). Each command may travel on
    // a connection of its own: the host runs this page's commands in the
    // order of their numbers, as the window's channel keeps them.
    headers: {
      'Content-Type': 'application/json',
      'X-BM-Window': windowLabel(),
      'X-BM-Wire': 'packed',
      'X-BM-Page': pageId,
      'X-BM-Seq': String(nextSeq++),
    },
    body,
  });
  const type = res.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await res.arrayBuffer()) as T;
  if (!type.startsWith('application/json')) throw `HTTP ${res.status}`;
  const server = /dur=([0-9.]+)/.exec(res.headers.get('Server-Timing') ?? '');
  return await parsed<T>(cmd, sent, server ? Number(server[1]) : Number.NaN, await res.text());
}

// The answer's text parsed once (a packed listing unpacked), with the times it arrived and was read.
async function parsed<T>(cmd: string, sent: number, backEndMs: number, text: string): Promise<T> {
  const answered = performance.now();
  const reply = JSON.parse(text) as WireReply;
  const value = reply.entries !== undefined ? ((await unpacked(reply.entries)) as T) : unwrap<T>(reply);
  callParsed({ cmd, sent, answered, parsed: performance.now(), backEndMs });
  return value;
}

// A packed listing's records; a part of a listing in parts answers them with whether more follow.
async function unpacked(packed: PackedEntries): Promise<FileEntry[] | ListingPart | ArchiveEntry[]> {
  if (isPackedArchive(packed)) return unpackArchive(packed);
  const entries = await unpackEntriesInSlices(packed);
  return packed.more === undefined ? entries : { entries, more: packed.more };
}

/** Invokes a built-in operation of the desktop shell (family and name). */
export function shellOp<T = unknown>(family: string, op: string, args: unknown = {}): Promise<T> {
  return invoke<T>(`plugin:${family}|${op}`, args);
}

function deliver(event: string, payload: unknown): void {
  const set = handlers.get(event);
  if (!set) return;
  for (const h of [...set]) {
    try {
      h({ event, payload });
    } catch (e) {
      console.error(e);
    }
  }
}

function ensureEventStream(): void {
  if (typeof window === 'undefined') return;
  window.__bmEvent = deliver;
  if (native || eventSource) return;
  eventSource = new EventSource(`/__bm/events?window=${encodeURIComponent(windowLabel())}`, {
    withCredentials: true,
  });
  eventSource.onmessage = (m) => {
    try {
      const { event, payload } = JSON.parse(m.data as string) as { event: string; payload: unknown };
      deliver(event, payload);
    } catch (e) {
      console.error(e);
    }
  };
}

/**
 * Hears an event sent by the back end to every window. Rejects when this
 * window may not listen to events.
 */
export async function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  ensureEventStream();
  await shellOp('event', 'listen', { event });
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  const h = handler as Handler;
  set.add(h);
  return () => {
    set!.delete(h);
  };
}

/** Resolves when the event stream is connected (always at once in a window). */
export function eventsReady(): Promise<void> {
  ensureEventStream();
  const source = eventSource;
  if (!source || source.readyState === EventSource.OPEN) return Promise.resolve();
  return new Promise((resolve, reject) => {
    source.addEventListener('open', () => resolve(), { once: true });
    // A refused stream closes for good instead of retrying.
    source.addEventListener('error', () => {
      if (source.readyState === EventSource.CLOSED) reject('event stream refused');
    });
  });
}

/** URL through which a page loads any local file. */
export function fileUrl(path: string): string {
  if (native) return `${FILE_SCHEME}://localhost${encodePath(path)}`;
  return `/__bm/file?path=${encodeURIComponent(path)}`;
}

/**
 * Address a player (video, audio) reads a local file from. The window's
 * players cannot read its file scheme, so the window gives each file an
 * address of its own on loopback; the loopback host's file route serves them.
 */
export async function mediaUrl(path: string): Promise<string> {
  if (!native) return fileUrl(path);
  return invoke<string>('media_address', { path });
}

/** URL of an image of an open board. */
export function purImgUrl(token: string, id: string | number): string {
  const tail = `${encodeURIComponent(token)}/${encodeURIComponent(String(id))}`;
  return native ? `purimg://localhost/${tail}` : `/__bm/purimg/${tail}`;
}

function encodePath(path: string): string {
  const p = path.replace(/\\/g, '/');
  return (p.startsWith('/') ? '' : '/') + p.split('/').map(encodeURIComponent).join('/');
}
