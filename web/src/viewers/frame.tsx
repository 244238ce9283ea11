// What the viewer shell lends to the view inside it: a place in the header
// for the view's own controls, and the unsaved-edits guard.
import { createContext, type ReactNode, useContext } from 'react';
import { createPortal } from 'react-dom';
import { t } from '../i18n/lang';

export interface ViewerFrame {
  /** The header's slot for the view's controls (null until drawn). */
  slot: HTMLElement | null;
  /** An editing view tells whether it holds unsaved edits. */
  setDirty(dirty: boolean): void;
  /** True when nothing unsaved would be lost, or the user agreed to lose it. */
  mayDiscard(): boolean;
}

const FrameContext = createContext<ViewerFrame>({ slot: null, setDirty: () => undefined, mayDiscard: () => true });
export const FrameProvider = FrameContext.Provider;

export function useViewerFrame(): ViewerFrame {
  return useContext(FrameContext);
}

/** The view's controls, drawn in the shell's header. */
export function HeaderControls({ children }: { children: ReactNode }) {
  const { slot } = useViewerFrame();
  return slot ? createPortal(children, slot) : null;
}

export const UNSAVED_CLOSE = () => t('저장하지 않은 변경 사항이 있습니다. 닫을까요?', 'You have unsaved changes. Close anyway?');
export const UNSAVED_RELOAD = () => t('저장하지 않은 변경 사항을 버리고 다시 읽을까요?', 'Discard unsaved changes and reload?');

/** A yes/no question; the web view's own confirmation box. */
export function askYesNo(question: string): boolean {
  return typeof window.confirm === 'function' ? window.confirm(question) : false;
}

/** Encodings offered by the text, edit and table views. */
export const ENCODINGS = [
  { value: 'utf-8', label: 'UTF-8' },
  { value: 'euc-kr', label: 'EUC-KR' },
  { value: 'utf-16le', label: 'UTF-16LE' },
] as const;

export function EncodingChoice({ value, onChange, testId }: { value: string; onChange(v: string): void; testId?: string }) {
  return (
    <select className="viewer-enc" value={value} data-testid={testId ?? 'viewer-encoding'} onChange={(e) => onChange(e.target.value)}>
      {ENCODINGS.map((e) => <option key={e.value} value={e.value}>{e.label}</option>)}
    </select>
  );
}

/** Keys of the window in the capture phase, while the view lives. */
export function onWindowKey(handler: (e: KeyboardEvent) => void): () => void {
  window.addEventListener('keydown', handler, true);
  return () => window.removeEventListener('keydown', handler, true);
}

/** Ctrl (or Cmd) without Alt. */
export const ctrlKey = (e: KeyboardEvent | React.KeyboardEvent) => (e.ctrlKey || e.metaKey) && !e.altKey;

/** Marks the place a key came from as typing (inputs, editors), where the view's single-key shortcuts stay out. */
export function typingTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input, textarea, select, [contenteditable="true"], .cm-editor');
}
