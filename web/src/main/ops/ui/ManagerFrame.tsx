// The frame of a manager overlay: the backdrop, the box the dismiss rule
// watches, its title and its note.
import type { ReactNode, RefObject } from 'react';
import './managers.css';

export interface ManagerFrameProps {
  box: RefObject<HTMLDivElement | null>;
  className: string;
  title: ReactNode;
  note?: string;
  children: ReactNode;
}

export function ManagerFrame({ box, className, title, note, children }: ManagerFrameProps) {
  return (
    <div className="dialog-backdrop">
      <div ref={box} className={`dialog manager ${className}`} role="dialog" aria-modal="true">
        <h3>{title}</h3>
        {note && <p className="note">{note}</p>}
        {children}
      </div>
    </div>
  );
}
