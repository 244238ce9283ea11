// The loading and failure overlay of the document views, and the one way
// they read a file: its bytes through the file URL.
import { useEffect, useState } from 'react';
import { fileUrl } from '../../../shell';
import { shownErrorText as errorText } from '../../../i18n/backendText';
import './documents.css';

export type Load<T> = { at: 'loading' } | { at: 'error'; message: string } | { at: 'ready'; value: T };

/** The bytes of a file; a status other than success fails with "HTTP " and the status. */
export async function fileBytes(path: string): Promise<ArrayBuffer> {
  const res = await fetch(fileUrl(path));
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  return res.arrayBuffer();
}

/**
 * Loads whenever the path changes; a load that finishes after the view moved
 * on is dropped, and what it made is handed to `release`.
 */
export function useLoaded<T>(path: string, load: (bytes: ArrayBuffer) => Promise<T>, release?: (value: T) => void): Load<T> {
  const [state, setState] = useState<Load<T>>({ at: 'loading' });
  useEffect(() => {
    let live = true;
    let made: T | null = null;
    setState({ at: 'loading' });
    fileBytes(path).then(load).then(
      (value) => {
        if (!live) return release?.(value);
        made = value;
        setState({ at: 'ready', value });
      },
      (e: unknown) => live && setState({ at: 'error', message: errorText(e) }),
    );
    return () => {
      live = false;
      if (made !== null) release?.(made);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [path]);
  return state;
}

/** The overlay: the loading text over an indeterminate bar, or the error text and the message. */
export function LoadOverlay({ state, loading, failed }: { state: Load<unknown>; loading: string; failed: string }) {
  if (state.at === 'ready') return null;
  return (
    <div className="doc-overlay" data-testid="doc-overlay">
      {state.at === 'loading' ? (
        <>
          <span>{loading}</span>
          <progress className="doc-progress" />
        </>
      ) : (
        <span className="error-note" data-testid="doc-error">{`${failed}: ${state.message}`}</span>
      )}
    </div>
  );
}

/**
 * Markup drawn by a document library is cleaned where it lands: no scripts,
 * no event handlers, no javascript: addresses.
 */
export function cleanTree(root: Element): void {
  for (const s of Array.from(root.querySelectorAll('script'))) s.remove();
  for (const el of [root, ...Array.from(root.querySelectorAll('*'))]) {
    for (const a of Array.from(el.attributes)) {
      const name = a.name.toLowerCase();
      if (name.startsWith('on')) el.removeAttribute(a.name);
      else if ((name === 'href' || name === 'xlink:href' || name === 'src') && a.value.replace(/\s/g, '').toLowerCase().startsWith('javascript:')) {
        el.removeAttribute(a.name);
      }
    }
  }
}
