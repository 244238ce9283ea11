// The window's own clipboard of files (copy or cut, then paste), clipboard
// text and images saved as files, symbolic links into the other panel,
// following links, and paths, names and contents put on the system clipboard.
import type { api } from '../../../api/api';
import { extOf, stemOf } from '../../../paths';
import { t } from '../../../i18n/lang';
import { navigationTarget } from '../../cmdline/commandLine';
import type { Settings } from '../../../settings/settings';
import type { PanelState } from '../../panel/panelState';
import { baseName, joinLocal, parentPath } from '../../path/pathKinds';
import type { Folder, Places } from '../../places';
import { errorCode, errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { UndoAction } from '../jobs/activity';
import { actedOnRows } from '../selection/selection';
import type { DialogRequest, SourceItem } from './requests';

export type ClipApi = Pick<
  typeof api,
  'clipboardSeq' | 'readClipboard' | 'stashClipboard' | 'saveClipFile' | 'createSymlink'
  | 'resolveShortcut' | 'fileInfo' | 'readTextEnc' | 'copyImageToClipboard'
>;

/** What the page finds on the system clipboard. */
export type PageClip = { kind: 'text'; text: string } | { kind: 'image'; blob: Blob };

/** The system clipboard as the page reaches it; tests give their own. */
export interface SystemClipboard {
  read(): Promise<PageClip | null>;
  writeText(text: string): Promise<void>;
  /** The image in the format an extension asks for, as base64. */
  encodeImage(blob: Blob, ext: string): Promise<string>;
}

export interface ClipDeps {
  api: ClipApi;
  /** Where each path lives, with the verbs of its folders. */
  places: Places;
  system: SystemClipboard;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  active(): Side;
  settings(): Settings;
  toast(message: string, type?: ToastType): void;
  dialog(req: DialogRequest | null): void;
  record(action: UndoAction): void;
  loadFolder(x: Side, path: string, cursor?: string | null): Promise<unknown>;
  refreshPanel(x: Side): void;
  navigate(x: Side, path: string, cursor?: string | null): void;
  transfer(verb: 'copy' | 'move', items: SourceItem[], target: string): Promise<void>;
  /**
   * A local file holding the row's bytes: the row's own path, or for an entry
   * of the archive a panel shows, its copy in the temporary folder (an entry's
   * path names no local file).
   */
  localFile?(row: Row): Promise<string>;
  now?(): Date;
}

interface InternalClipboard {
  op: 'copy' | 'move';
  items: SourceItem[];
  seq: number;
}

const other = (x: Side): Side => (x === 0 ? 1 : 0);
const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');
const pasteOnlyNormal = () => t('일반 폴더에만 붙여넣을 수 있습니다', 'Can only paste into a normal folder');

/** Neither an archive, nor a virtual folder, nor a network folder: a folder that takes local files in. */
export const isNormalFolder = (folder: Folder): boolean => !!folder.receive && folder.path !== '';

const pad = (n: number) => String(n).padStart(2, '0');

/** The name a pasted text suggests: its first line without characters names may not hold. */
export function nameFromText(text: string): string {
  const first = text.split(/\r?\n/).find((l) => l.trim() !== '') ?? '';
  return first.replace(/[\\/:*?"<>|\r\n\t]/g, ' ').replace(/\s+/g, ' ').trim().slice(0, 40).trim();
}

/** The suggested name of a pasted text or image, with the default extension. */
export function suggestedName(kind: 'text' | 'image', text: string, cursorRow: Row | undefined, ext: string, now: Date): string {
  let stem = '';
  if (cursorRow && !cursorRow.isUp) {
    stem = cursorRow.isDir ? cursorRow.name : stemOf(cursorRow.name);
  }
  if (stem === '' && kind === 'text') stem = nameFromText(text);
  if (stem === '') {
    const stamp = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())} ${pad(now.getHours())}-${pad(now.getMinutes())}-${pad(now.getSeconds())}`;
    stem = `${t('붙여넣기', 'Pasted')} ${stamp}`;
  }
  return `${stem}.${ext}`;
}

function utf8Base64(text: string): string {
  return bytesBase64(new TextEncoder().encode(text));
}

export function bytesBase64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** Pastes: files held by the window's own clipboard, else text or an image from the system clipboard saved as a file. */
function createPasting(d: ClipDeps) {
  let clip: InternalClipboard | null = null;
  const now = d.now ?? (() => new Date());
  const normal = (p: PanelState) => isNormalFolder(d.places.shown(p));

  async function remember(op: 'copy' | 'move') {
    const x = d.active();
    const p = d.panel(x);
    if (!normal(p)) return d.toast(t('일반 폴더에서만 복사할 수 있습니다', 'Can only copy from a normal folder'), 'error');
    const rows = actedOnRows(p, d.rows(x));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const seq = await d.api.clipboardSeq().catch(() => 0);
    clip = { op, items: rows.map(({ name, path, isDir, size, modified }) => ({ name, path, isDir, size, modified })), seq };
    const n = rows.length;
    d.toast(op === 'copy'
      ? t('{n}개 복사됨 — Ctrl+V로 붙여넣기', 'Copied {n} — paste with Ctrl+V', { n })
      : t('{n}개 잘라냄 — Ctrl+V로 붙여넣기', 'Cut {n} — paste with Ctrl+V', { n }), 'ok');
  }

  async function pasteFiles(held: InternalClipboard): Promise<boolean> {
    const seq = await d.api.clipboardSeq().catch(() => held.seq);
    if (seq !== held.seq) {
      clip = null;
      return false;
    }
    const p = d.panel(d.active());
    if (!normal(p)) return d.toast(pasteOnlyNormal(), 'error'), true;
    if (held.op === 'move') clip = null;
    await d.transfer(held.op, held.items, p.cwd);
    return true;
  }

  /** The back end's reading of the system clipboard (it keeps what it read for the save). */
  async function readBackEnd(): Promise<PageClip | null> {
    const answer = (await d.api.readClipboard()) as { kind?: string; text?: string | null } | null;
    if (!answer?.kind || answer.kind === 'empty') return null;
    return answer.kind === 'image' ? { kind: 'image', blob: new Blob() } : { kind: 'text', text: answer.text ?? '' };
  }

  async function save(x: Side, cwd: string, content: PageClip, fromPage: boolean, name: string, overwrite: boolean) {
    try {
      if (fromPage) {
        const ext = extOf(name);
        const data = content.kind === 'text' ? utf8Base64(content.text) : await d.system.encodeImage(content.blob, ext);
        await d.api.stashClipboard(content.kind, data);
      }
      const written = await d.api.saveClipFile(cwd, name, overwrite);
      const path = typeof written === 'string' ? written : joinLocal(cwd, name);
      d.record({ kind: 'create', path, label: t("붙여넣기 '{name}'", "Pasted '{name}'", { name }) });
      await d.loadFolder(x, cwd, baseName(path));
      d.toast(t("'{name}' 저장됨", "Saved '{name}'", { name }), 'ok');
    } catch (e) {
      if (errorCode(e) !== 'EXISTS' || overwrite) return d.toast(errorText(e), 'error');
      d.dialog({
        kind: 'confirm',
        title: t('덮어쓰기', 'Overwrite'),
        message: t("'{name}'이(가) 이미 있습니다. 덮어쓸까요?", "'{name}' already exists. Overwrite?", { name }),
        buttons: [
          { label: t('덮어쓰기', 'Overwrite'), danger: true, primary: true, action: () => void save(x, cwd, content, fromPage, name, true) },
          { label: t('취소', 'Cancel'), action: () => {} },
        ],
      });
    }
  }

  async function pasteContent() {
    const x = d.active();
    const p = d.panel(x);
    if (!normal(p)) return d.toast(pasteOnlyNormal(), 'error');
    const fromPage = await d.system.read().catch(() => null);
    let content: PageClip | null = fromPage;
    if (!content) {
      try {
        content = await readBackEnd();
      } catch (e) {
        return d.toast(errorText(e), 'error');
      }
    }
    if (!content) return d.toast(t('클립보드가 비어 있습니다', 'Clipboard is empty'), 'info');
    const image = content.kind === 'image';
    const st = d.settings();
    const cursor = actedOnRows(p, d.rows(x))[0];
    const text = content.kind === 'text' ? content.text : '';
    const held = content;
    d.dialog({
      kind: 'input',
      title: image ? t('이미지를 파일로 저장', 'Save image as file') : t('텍스트를 파일로 저장', 'Save text as file'),
      value: suggestedName(content.kind, text, cursor, image ? st.pasteImageExt : st.pasteTextExt, now()),
      okLabel: t('저장', 'Save'),
      exts: (image ? ['png', 'jpg', 'webp'] : ['txt', 'md', 'json', 'csv', 'html']).map((value) => ({ value })),
      onOk: (typed) => {
        const name = typed.trim();
        if (name !== '') void save(x, p.cwd, held, fromPage !== null, name, false);
      },
    });
  }

  async function paste() {
    if (clip && (await pasteFiles(clip))) return;
    await pasteContent();
  }


  return { copy: () => remember('copy'), cut: () => remember('move'), paste };
}

/** Symbolic links into the other panel, and following a link to its target. */
function createLinking(d: ClipDeps) {
  const normal = (p: PanelState) => isNormalFolder(d.places.shown(p));

  // ---- links --------------------------------------------------------------------------

  async function createLinks() {
    const x = d.active();
    const rows = actedOnRows(d.panel(x), d.rows(x));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const there = d.panel(other(x));
    if (!normal(d.panel(x)) || !normal(there)) {
      return d.toast(t('일반 폴더에서만 링크를 만들 수 있습니다', 'Links can only be created between normal folders'), 'error');
    }
    let made = 0;
    for (const r of rows) {
      try {
        await d.api.createSymlink(joinLocal(there.cwd, r.name), r.path);
        made += 1;
      } catch (e) {
        d.toast(errorText(e), 'error');
        break;
      }
    }
    if (made === 0) return;
    d.toast(t('심볼릭 링크 {n}개 생성', 'Created {n} symbolic link(s)', { n: made }), 'ok');
    d.refreshPanel(other(x));
  }

  const isDirAt = async (path: string) => !!((await d.api.fileInfo(path).catch(() => null)) as { isDir?: boolean } | null)?.isDir;

  async function linkTarget(row: Row, cwd: string): Promise<{ target: string; isDir: boolean } | null> {
    if (row.ext.toLowerCase() === 'lnk') {
      const r = (await d.api.resolveShortcut(row.path)) as { target?: string; isDir?: boolean } | null;
      return { target: r?.target ?? '', isDir: !!r?.isDir };
    }
    if (!row.link) return null;
    const info = (await d.api.fileInfo(row.path)) as { linkTarget?: string | null } | null;
    const raw = info?.linkTarget ?? '';
    if (raw === '') return { target: '', isDir: false };
    // A relative link leads from the folder that holds it.
    const target = navigationTarget(cwd, raw);
    return { target, isDir: await isDirAt(target) };
  }

  async function gotoLinkTarget() {
    const x = d.active();
    const p = d.panel(x);
    const row = d.rows(x)[p.cursor];
    if (!row || row.isUp) return;
    try {
      const found = await linkTarget(row, p.cwd);
      if (!found) return d.toast(t('링크가 아닙니다', 'This item is not a link'), 'info');
      if (found.target === '') return d.toast(t('링크 대상을 확인할 수 없습니다', 'Could not resolve the link target'), 'error');
      if (found.isDir) return d.navigate(x, found.target);
      d.navigate(x, parentPath(found.target) ?? '/', baseName(found.target));
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  return { createLinks, gotoLinkTarget };
}

/** Paths, names and contents of rows put on the system clipboard. */
function createCopying(d: ClipDeps) {
  // ---- paths, names and contents ---------------------------------------------------------------

  async function copyTexts(which: 'path' | 'name') {
    const x = d.active();
    const p = d.panel(x);
    const rows = actedOnRows(p, d.rows(x));
    // An entry of an archive is written as the archive's path followed by the entry's.
    const pathOf = d.places.shown(p).bind<(r: Row) => string>({
      archive: (_folder, view) => (r) => `${view.path}\\${r.path.replace(/\//g, '\\')}`,
      local: () => (r) => r.path,
      remote: () => (r) => r.path,
    });
    let texts = rows.map((r) => (which === 'path' ? pathOf(r) : baseName(r.name)));
    if (texts.length === 0 && d.rows(x)[p.cursor]?.isUp && p.cwd !== '') texts = [which === 'path' ? p.cwd : baseName(p.cwd)];
    if (texts.length === 0) return d.toast(NO_ITEMS(), 'info');
    try {
      await d.system.writeText(texts.join('\n'));
    } catch {
      return d.toast(t('클립보드 복사 실패', 'Clipboard copy failed'), 'error');
    }
    const n = texts.length;
    if (which === 'path') {
      d.toast(n > 1 ? t('경로 {n}개가 클립보드에 복사되었습니다', 'Copied {n} paths to clipboard', { n }) : t('경로가 클립보드에 복사되었습니다', 'Path copied to clipboard'), 'ok');
    } else {
      d.toast(n > 1 ? t('파일명 {n}개가 클립보드에 복사되었습니다', 'Copied {n} names to clipboard', { n }) : t('파일명이 클립보드에 복사되었습니다', 'Name copied to clipboard'), 'ok');
    }
  }

  const localFile = (row: Row) => (d.localFile ? d.localFile(row) : Promise.resolve(row.path));

  async function copyContent(row: Row) {
    try {
      const r = await d.api.readTextEnc(await localFile(row), 4194304, 'utf-8');
      if (r.binary) return d.toast(t('텍스트 파일이 아닙니다', 'Not a text file'), 'error');
      await d.system.writeText(r.text ?? '');
      d.toast(r.truncated
        ? t('내용 일부가 클립보드에 복사되었습니다 (파일이 큼)', 'Copied partial content to clipboard (file is large)')
        : t('내용이 클립보드에 복사되었습니다', 'Content copied to clipboard'), 'ok');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  async function copyImage(row: Row) {
    try {
      await d.api.copyImageToClipboard(await localFile(row));
      d.toast(t('이미지가 클립보드에 복사되었습니다', 'Image copied to clipboard'), 'ok');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  return { copyPaths: () => copyTexts('path'), copyNames: () => copyTexts('name'), copyContent, copyImage };
}

export function createClipboardFlows(d: ClipDeps) {
  return { ...createPasting(d), ...createLinking(d), ...createCopying(d) };
}

export type ClipboardFlows = ReturnType<typeof createClipboardFlows>;

/** The page's own access to the system clipboard. */
export const pageClipboard: SystemClipboard = {
  async read() {
    const c = globalThis.navigator?.clipboard;
    if (!c) return null;
    if (c.read) {
      try {
        const items = await c.read();
        for (const item of items) {
          const type = item.types.find((x) => x.startsWith('image/'));
          if (type) return { kind: 'image', blob: await item.getType(type) };
        }
        for (const item of items) {
          if (item.types.includes('text/plain')) {
            const text = await (await item.getType('text/plain')).text();
            return text === '' ? null : { kind: 'text', text };
          }
        }
        return null;
      } catch {
        /* reading items refused: plain text may still be allowed */
      }
    }
    const text = await c.readText();
    return text === '' ? null : { kind: 'text', text };
  },
  writeText: (text) => navigator.clipboard.writeText(text),
  async encodeImage(blob, ext) {
    const type = ext === 'jpg' || ext === 'jpeg' ? 'image/jpeg' : ext === 'webp' ? 'image/webp' : 'image/png';
    let out = blob;
    if (blob.type !== type) {
      const bitmap = await createImageBitmap(blob);
      const canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
      out = await new Promise<Blob>((done, fail) => canvas.toBlob((b) => (b ? done(b) : fail(new Error('image encoding failed'))), type, 0.92));
    }
    return bytesBase64(new Uint8Array(await out.arrayBuffer()));
  },
};
