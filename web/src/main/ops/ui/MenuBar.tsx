// The menu bar: a click opens a menu; hovering another top button while one is open switches.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useEscape } from './dismiss';
import type { Menu } from '../menus/menuBar';

export function MenuBar({ menus }: { menus: Menu[] }) {
  const [open, setOpen] = useState<number | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  const closeMenu = useCallback(() => setOpen(null), []);
  useEscape(closeMenu, open !== null);
  useEffect(() => {
    if (open === null) return;
    const down = (e: MouseEvent) => bar.current && !bar.current.contains(e.target as Node) && setOpen(null);
    document.addEventListener('mousedown', down, true);
    return () => document.removeEventListener('mousedown', down, true);
  }, [open]);
  return (
    <div ref={bar} className="menubar" role="menubar">
      {menus.map((m, i) => (
        <div key={m.label} className="mb-top">
          <button
            className={`mb-btn${open === i ? ' open' : ''}`}
            onClick={() => setOpen(open === i ? null : i)}
            onMouseEnter={() => open !== null && setOpen(i)}
          >
            {m.label}
          </button>
          {open === i && (
            <div className="mb-menu ctx-menu" role="menu">
              {m.items.map((it, j) => (
                <div key={j} style={{ display: 'contents' }}>
                  {it.sep && <div className="ctx-sep" role="separator" />}
                  <button
                    role="menuitem"
                    className={`ctx-item${it.disabled ? ' disabled' : ''}`}
                    disabled={it.disabled}
                    onClick={() => {
                      setOpen(null);
                      it.run?.();
                    }}
                  >
                    <span className="ctx-check">{it.checked ? '✓' : ''}</span>
                    <span className="ctx-label">{it.label}</span>
                    {it.shortcut && <span className="ctx-sc">{it.shortcut}</span>}
                  </button>
                </div>
              ))}
            </div>
          )}
        </div>
      ))}
    </div>
  );
}
