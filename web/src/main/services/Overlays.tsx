// The window's one context menu, one modal dialog and its toast stack.
import { useEffect, useRef } from 'react';
import type { ContextMenuItem, DialogRequest } from './context';
import type { Toast } from './toasts';

export interface MenuRequest {
  x: number;
  y: number;
  items: ContextMenuItem[];
}

/** Closes an overlay on Escape and on a mouse press outside its box. */
function useDismiss(box: React.RefObject<HTMLElement | null>, close: () => void) {
  useEffect(() => {
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) close();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        close();
      }
    };
    document.addEventListener('mousedown', down, true);
    document.addEventListener('keydown', key, true);
    return () => {
      document.removeEventListener('mousedown', down, true);
      document.removeEventListener('keydown', key, true);
    };
  }, [box, close]);
}

export function ContextMenu({ menu, close }: { menu: MenuRequest; close: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, close);
  const left = Math.min(menu.x, window.innerWidth - 240);
  const top = Math.min(menu.y, window.innerHeight - 28 * menu.items.length - 8);
  return (
    <div ref={box} className="ctx-menu" role="menu" style={{ left: Math.max(0, left), top: Math.max(0, top) }}>
      {menu.items.map((it, i) =>
        it.separator ? (
          <div key={i} className="ctx-sep" role="separator" />
        ) : (
          <button
            key={i}
            role="menuitem"
            className={`ctx-item${it.danger ? ' danger' : ''}`}
            disabled={it.disabled}
            onClick={() => {
              close();
              it.run?.();
            }}
          >
            <span className="ctx-check">{it.checked ? '✓' : ''}</span>
            <span className="ctx-label">{it.label}</span>
            {it.shortcut && <span className="ctx-sc">{it.shortcut}</span>}
          </button>
        ),
      )}
    </div>
  );
}

export function Dialog({ req, close }: { req: DialogRequest; close: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, close);
  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog" role="dialog" aria-modal="true" aria-label={req.title}>
        <h3>{req.title}</h3>
        {req.message && <p>{req.message}</p>}
        <div className="dialog-buttons">
          {(req.buttons ?? [{ label: 'OK', primary: true }]).map((b, i) => (
            <button
              key={i}
              className={b.primary ? 'primary' : undefined}
              onClick={() => {
                close();
                b.run?.();
              }}
            >
              {b.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

export function Toasts({ toasts, dismiss }: { toasts: Toast[]; dismiss: (id: number) => void }) {
  return (
    <div className="toasts" aria-live="polite">
      {toasts.map((x) => (
        <div key={x.id} className={`toast ${x.type}`} role={x.type === 'error' ? 'alert' : 'status'}>
          <span className="toast-msg">{x.message}</span>
          {x.action && (
            <button
              onClick={() => {
                dismiss(x.id);
                x.action!.run();
              }}
            >
              {x.action.label}
            </button>
          )}
        </div>
      ))}
    </div>
  );
}
