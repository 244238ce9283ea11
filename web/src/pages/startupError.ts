// Errors before the interface renders replace the empty root with a readable
// block; once the interface is up they change nothing on screen.

import { STARTUP_ERROR_TEXT } from '../i18n/texts';

const LOGO_MARK = '◧';

function describe(err: unknown): string {
  if (err instanceof Error) return err.stack || err.message || String(err);
  if (err && typeof err === 'object' && 'message' in err) return String((err as { message: unknown }).message);
  return String(err);
}

/** Shows the start-up error block when the root element is still empty. */
export function showStartupError(err: unknown, root: HTMLElement | null = document.getElementById('root')): boolean {
  if (!root || root.childNodes.length > 0) return false;
  const pre = document.createElement('pre');
  pre.className = 'startup-error';
  Object.assign(pre.style, {
    position: 'fixed', inset: '0', margin: '0', overflow: 'auto', padding: '24px',
    font: '13px/1.5 monospace', whiteSpace: 'pre-wrap', wordBreak: 'break-all',
    background: '#1e1e26', color: '#ff8a8a',
  });
  pre.textContent = `${LOGO_MARK} ${STARTUP_ERROR_TEXT}\n\n${describe(err)}`;
  root.replaceChildren(pre);
  return true;
}

export function installStartupErrorHandler(target: Window = window): void {
  target.addEventListener('error', (e) => showStartupError(e.error ?? e.message));
  target.addEventListener('unhandledrejection', (e) => showStartupError(e.reason));
}
