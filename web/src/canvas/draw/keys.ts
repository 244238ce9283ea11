// Keys of the drawing layer, outside text fields.

export type DrawingKey = 'finish' | 'undo-stroke' | 'delete' | 'deselect' | null;

export function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]');
}

/** What a key does: in drawing mode, or with a drawing selected. */
export function drawingKey(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>, penActive: boolean, selected: boolean): DrawingKey {
  if (penActive) {
    if (e.key === 'Escape' || e.key === 'Enter') return 'finish';
    if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z') return 'undo-stroke';
    return null;
  }
  if (!selected) return null;
  if (e.key === 'Delete' || e.key === 'Backspace') return 'delete';
  if (e.key === 'Escape') return 'deselect';
  return null;
}
