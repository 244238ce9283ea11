// The cover picture of an audio file, from its ID3 tag, fetched in two byte
// ranges. Every failure shows nothing.
import { useEffect, useState } from 'react';
import { pictureOfTag, tagHeader } from '../formats/id3';

async function fetchRange(src: string, last: number, signal: AbortSignal): Promise<Uint8Array | null> {
  const res = await fetch(src, { headers: { Range: `bytes=0-${last}` }, signal });
  if (!res.ok && res.status !== 206) return null;
  return new Uint8Array(await res.arrayBuffer());
}

export async function coverOf(src: string, signal: AbortSignal): Promise<Blob | null> {
  const head = await fetchRange(src, 9, signal);
  const tag = head && tagHeader(head.subarray(0, 10));
  if (!tag) return null;
  const whole = await fetchRange(src, 10 + tag.size - 1, signal);
  const picture = whole && pictureOfTag(whole);
  return picture ? new Blob([picture.data as Uint8Array<ArrayBuffer>], { type: picture.mime }) : null;
}

export function CoverPicture({ src, className }: { src: string; className?: string }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const abort = new AbortController();
    let made: string | null = null;
    coverOf(src, abort.signal).then((blob) => {
      if (!blob || abort.signal.aborted) return;
      made = URL.createObjectURL(blob);
      setUrl(made);
    }, () => undefined);
    return () => {
      abort.abort();
      if (made) URL.revokeObjectURL(made);
      setUrl(null);
    };
  }, [src]);
  return url ? <img className={className ?? 'viewer-cover'} src={url} alt="" data-testid="viewer-cover" /> : null;
}
