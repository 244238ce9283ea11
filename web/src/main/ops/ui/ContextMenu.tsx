// The window's one context menu: clamped to the window, submenus beside
// their item, and Shift alternatives while Shift is held.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { type MenuItem, type MenuRequest, clampMenu, submenuPosition } from '../menus/items';
import { useEscape } from './dismiss';

/** Whether Shift is held, from key down and up; cleared when the window loses focus. */
function useShiftHeld(initial = false): boolean {
  const [held, setHeld] = useState(initial);
  useEffect(() => {
    const down = (e: KeyboardEvent) => e.key === 'Shift' && setHeld(true);
    const up = (e: KeyboardEvent) => e.key === 'Shift' && setHeld(false);
    const blur = () => setHeld(false);
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    window.addEventListener('blur', blur);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
      window.removeEventListener('blur', blur);
    };
  }, []);
  return held;
}

function MenuList(p: { items: MenuItem[]; left: number; top: number; shift: boolean; close(): void; onLeave?(): void }) {
  const { items, left, top, shift, close } = p;
  const box = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ left, top });
  const [open, setOpen] = useState<{ index: number; left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (el) setPos(clampMenu(left, top, el.offsetWidth, el.offsetHeight, window.innerWidth, window.innerHeight));
  }, [left, top, items]);
  const hover = (i: number, el: HTMLElement) => {
    if (!items[i].submenu) return setOpen(null);
    const r = el.getBoundingClientRect();
    setOpen({ index: i, ...submenuPosition({ left: r.left, right: r.right, top: r.top }, window.innerWidth) });
  };
  return (
    <>
      <div ref={box} className="ctx-menu" role="menu" style={pos} onMouseDown={(e) => e.stopPropagation()} onMouseLeave={p.onLeave}>
        {items.map((it, i) => {
          if (it.separator) return <div key={i} className="ctx-sep" role="separator" />;
          const alt = shift && it.shift ? it.shift : null;
          const label = alt ? alt.label : it.label;
          const shortcut = it.submenu ? '▸' : alt ? alt.shortcut : it.shortcut;
          const cls = ['ctx-item', it.danger && 'danger', it.disabled && 'disabled', open?.index === i && 'open'].filter(Boolean).join(' ');
          const mark = it.check === undefined ? '' : it.check ? '● ' : '○ ';
          return (
            <div key={i} style={{ display: 'contents' }}>
              {it.sep && <div className="ctx-sep" role="separator" />}
              <button
                role="menuitem"
                className={cls}
                disabled={it.disabled}
                onMouseEnter={(e) => hover(i, e.currentTarget)}
                onClick={(e) => {
                  if (it.submenu || it.disabled) return;
                  close();
                  if (e.shiftKey && it.shift) it.shift.run();
                  else it.run?.();
                }}
                onMouseDown={(e) => e.button === 1 && e.preventDefault()}
                onAuxClick={(e) => {
                  if (e.button !== 1 || !it.middle || it.disabled) return;
                  close();
                  it.middle();
                }}
              >
                <span className="ctx-check">{it.checked ? '✓' : ''}</span>
                <span className="ctx-label">
                  {mark}
                  {label}
                </span>
                {shortcut && <span className="ctx-sc">{shortcut}</span>}
              </button>
            </div>
          );
        })}
      </div>
      {open && items[open.index]?.submenu && (
        <MenuList items={items[open.index].submenu!} left={open.left} top={open.top} shift={shift} close={close} />
      )}
    </>
  );
}

export function ContextMenu({ menu, close }: { menu: MenuRequest; close(): void }) {
  const shift = useShiftHeld(menu.shift ?? false);
  useEscape(close);
  return (
    <div
      className="ctx-backdrop"
      onMouseDown={close}
      onContextMenu={(e) => {
        e.preventDefault();
        close();
      }}
    >
      <MenuList items={menu.items} left={menu.x} top={menu.y} shift={shift} close={close} onLeave={menu.leaveCloses ? close : undefined} />
    </div>
  );
}
