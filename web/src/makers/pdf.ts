// First pages of PDF documents for tiles: the disk cache, else rendered in
// the page, two at a time.
import { fileUrl } from '../shell';
import { diskFind, diskPut } from './disk';
import { KeyedMemo, Slots } from './memo';

const memo = new KeyedMemo<string | null>();
const slots = new Slots(2);

export function cachedPdfThumb(key: string): string | null | undefined {
  return memo.peek(key);
}

export function renderPdfThumb(path: string, key: string): Promise<string | null> {
  return memo.get(key, async () => {
    const found = await diskFind(`pdf:${key}`);
    if (found) return found.src;
    const dataUrl = await slots.run(async () => {
      const { renderFirstPage } = await import('../render/pdfPage');
      return renderFirstPage(fileUrl(path));
    });
    await diskPut(`pdf:${key}`, dataUrl, null);
    return dataUrl;
  }, null);
}
