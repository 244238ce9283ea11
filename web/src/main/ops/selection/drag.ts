// Dragging rows and tabs with pointer events (not the browser's drag and
// drop): a 5-pixel threshold, a ghost that follows the pointer, registered
// drop targets, and a hand-over when the pointer leaves the window.

export interface DragPayload {
  kind: 'files' | 'tab' | 'bm-group' | 'bm-item';
  data: unknown;
  label: string;
  count: number;
  /** Runs once when the pointer leaves the window; true ends the internal drag. */
  exit?(): boolean;
}

export interface DropTarget {
  accept(p: DragPayload): boolean;
  over?(p: DragPayload, e: PointerEvent): void;
  leave?(p: DragPayload): void;
  drop(p: DragPayload, e: PointerEvent): void;
}

export const DRAG_THRESHOLD = 5;
export const GHOST_OFFSET = { x: 14, y: 8 };

/** The drag starts once |dx| + |dy| reaches the threshold. */
export const passedThreshold = (dx: number, dy: number): boolean => Math.abs(dx) + Math.abs(dy) >= DRAG_THRESHOLD;

export const outsideWindow = (x: number, y: number, w: number, h: number): boolean => x <= 0 || y <= 0 || x >= w || y >= h;

export type DragManager = ReturnType<typeof createDragManager>;

export function createDragManager(doc: Document = document, win: Window = window) {
  const targets = new Map<Element, DropTarget>();
  let drag: {
    payload: DragPayload; x0: number; y0: number; started: boolean; target: { el: Element; t: DropTarget } | null;
    exited: boolean; ghost: HTMLElement | null; stop(): void;
  } | null = null;

  function targetAt(x: number, y: number, p: DragPayload): { el: Element; t: DropTarget } | null {
    for (let el = doc.elementFromPoint?.(x, y) ?? null; el; el = el.parentElement) {
      const t = targets.get(el);
      if (t && t.accept(p)) return { el, t };
    }
    return null;
  }

  function makeGhost(p: DragPayload): HTMLElement {
    const g = doc.createElement('div');
    g.className = 'drag-ghost';
    g.textContent = p.label;
    if (p.count > 1) {
      const badge = doc.createElement('span');
      badge.className = 'drag-count';
      badge.textContent = String(p.count);
      g.appendChild(badge);
    }
    doc.body.appendChild(g);
    return g;
  }

  function end() {
    if (!drag) return;
    const d = drag;
    drag = null;
    d.stop();
    d.ghost?.remove();
    doc.body.classList.remove('pdragging');
    if (d.started) {
      // The click that follows the release belongs to the drag.
      const swallow = (e: Event) => {
        e.stopPropagation();
        e.preventDefault();
      };
      win.addEventListener('click', swallow, { capture: true, once: true });
      win.setTimeout(() => win.removeEventListener('click', swallow, { capture: true }), 0);
    }
  }

  function setTarget(next: { el: Element; t: DropTarget } | null, e: PointerEvent) {
    const d = drag!;
    if (d.target?.el !== next?.el) d.target?.t.leave?.(d.payload);
    d.target = next;
    next?.t.over?.(d.payload, e);
  }

  function leaveWindow() {
    const d = drag;
    if (!d || !d.started || d.exited || !d.payload.exit) return;
    d.exited = true;
    if (d.payload.exit()) {
      d.target?.t.leave?.(d.payload);
      end();
    }
  }

  function move(e: PointerEvent) {
    const d = drag;
    if (!d) return;
    if (!d.started) {
      if (!passedThreshold(e.clientX - d.x0, e.clientY - d.y0)) return;
      d.started = true;
      doc.body.classList.add('pdragging');
      win.getSelection?.()?.removeAllRanges();
      d.ghost = makeGhost(d.payload);
    }
    if (d.ghost) {
      d.ghost.style.left = `${e.clientX + GHOST_OFFSET.x}px`;
      d.ghost.style.top = `${e.clientY + GHOST_OFFSET.y}px`;
    }
    if (outsideWindow(e.clientX, e.clientY, win.innerWidth, win.innerHeight)) return leaveWindow();
    setTarget(targetAt(e.clientX, e.clientY, d.payload), e);
  }

  function up(e: PointerEvent) {
    const d = drag;
    if (!d) return;
    if (d.started && d.target) d.target.t.drop(d.payload, e);
    else d.target?.t.leave?.(d.payload);
    end();
  }

  function cancel() {
    drag?.target?.t.leave?.(drag.payload);
    end();
  }

  return {
    /** Registers an element as a drop target; the answer unregisters it. */
    register(el: Element, t: DropTarget): () => void {
      targets.set(el, t);
      return () => {
        if (targets.get(el) === t) targets.delete(el);
      };
    },
    /** A left press on something draggable. */
    press(e: { clientX: number; clientY: number }, payload: DragPayload) {
      end();
      const blur = () => leaveWindow();
      win.addEventListener('pointermove', move);
      win.addEventListener('pointerup', up);
      win.addEventListener('pointercancel', cancel);
      win.addEventListener('blur', blur);
      drag = {
        payload, x0: e.clientX, y0: e.clientY, started: false, target: null, exited: false, ghost: null,
        stop: () => {
          win.removeEventListener('pointermove', move);
          win.removeEventListener('pointerup', up);
          win.removeEventListener('pointercancel', cancel);
          win.removeEventListener('blur', blur);
        },
      };
    },
    active: () => drag?.started ?? false,
  };
}
