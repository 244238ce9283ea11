// A picture pasted into a document is saved beside it and linked: the file
// type, the proposed name and the link written for it.
import { t } from '../../../i18n/lang';
import { linkTargetOf } from './targets';

const CLIPBOARD_TYPES: Record<string, string> = {
  'image/png': 'png', 'image/jpeg': 'jpg', 'image/gif': 'gif', 'image/webp': 'webp', 'image/svg+xml': 'svg', 'image/bmp': 'bmp',
};

/** The extension a pasted picture is saved with: svg and gif keep theirs, the others take the setting's. */
export function pastedExtension(mime: string, setting: string): string {
  const own = CLIPBOARD_TYPES[mime] ?? 'png';
  return own === 'svg' || own === 'gif' ? own : setting;
}

const NOT_IN_NAMES = /[\\/:*?"<>|[\]()#\r\n\t]/g;

/** A name cleaned for a file: troublesome characters become blanks, blanks collapse, at most 80 characters. */
export function cleanName(text: string): string {
  return text.replace(NOT_IN_NAMES, ' ').replace(/ +/g, ' ').trim().slice(0, 80).trim();
}

const two = (n: number) => String(n).padStart(2, '0');

/** The first line of the selected text, cleaned; else "Pasted image" and the local time. */
export function proposedName(selected: string, now: Date): string {
  const name = cleanName(selected.split(/\r\n|\r|\n/)[0] ?? '');
  if (name) return name;
  const stamp = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}-${two(now.getMinutes())}-${two(now.getSeconds())}`;
  return `${t('붙여넣은 이미지', 'Pasted image')} ${stamp}`;
}

/** The Markdown link of a saved picture. */
export function pictureLink(name: string, fileName: string): string {
  return `![${name}](${linkTargetOf(fileName)})`;
}

/** The picture file of a clipboard, unless it also holds text (then the text is pasted). */
export function pastedPicture(data: DataTransfer | null): File | null {
  if (!data) return null;
  if (data.getData('text/plain').trim() !== '') return null;
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind === 'file' && item.type.startsWith('image/')) return item.getAsFile();
  }
  for (const file of Array.from(data.files ?? [])) if (file.type.startsWith('image/')) return file;
  return null;
}

export async function base64Of(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}
