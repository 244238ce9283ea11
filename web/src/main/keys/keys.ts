// Key combinations of the main window's actions. The user's own bindings
// (`vq-keymap`) replace the built-in ones action by action.
import { readKeymap } from '../../settings/stored';

export const DEFAULT_KEYS: Record<string, string[]> = {
  view: ['F3'],
  edit: ['F4'],
  copy: ['F5'],
  move: ['F6'],
  mkdir: ['F7'],
  delete: ['F8', 'Delete'],
  'view-detail': ['Ctrl+1'],
  'view-brief': ['Ctrl+2'],
  'view-thumbs': ['Ctrl+3'],
  'view-canvas': ['Ctrl+4'],
  'view-cycle': ['Ctrl+Shift+V'],
  'tab-new': ['Ctrl+T'],
  'tab-close': ['Ctrl+W'],
  'tab-next': ['Ctrl+Tab'],
  split: ['Ctrl+\\'],
  swap: ['Ctrl+U'],
  branch: ['Ctrl+B'],
  refresh: ['Ctrl+R'],
  back: ['Alt+ArrowLeft'],
  forward: ['Alt+ArrowRight'],
  up: ['Backspace'],
  'switch-panel': ['Tab'],
  'zoom-in': ['Ctrl+='],
  'zoom-out': ['Ctrl+-'],
  'zoom-reset': ['Ctrl+0'],
  'path-edit': ['Ctrl+L'],
  terminal: ['Ctrl+`'],
  palette: ['Ctrl+P'],
  help: ['F1'],
  settings: ['Ctrl+,'],
};

/** "Ctrl+Shift+K" form of a key press. */
export function comboOf(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): string {
  const parts: string[] = [];
  if (e.ctrlKey || e.metaKey) parts.push('Ctrl');
  if (e.altKey) parts.push('Alt');
  if (e.shiftKey && e.key.length > 1) parts.push('Shift');
  if (e.shiftKey && e.key.length === 1 && /[a-z]/i.test(e.key)) parts.push('Shift');
  const key = e.key === ' ' ? 'Space' : e.key.length === 1 ? e.key.toUpperCase() : e.key;
  parts.push(key === '+' ? '=' : key);
  return parts.join('+');
}

export function keymap(): Record<string, string[]> {
  return { ...DEFAULT_KEYS, ...readKeymap() };
}

export function actionFor(map: Record<string, string[]>, combo: string): string | null {
  for (const [action, combos] of Object.entries(map)) if (combos.includes(combo)) return action;
  return null;
}

export function firstCombo(map: Record<string, string[]>, action: string): string {
  return map[action]?.[0] ?? '—';
}
