// A soft glow that follows the mouse: at most one position update per frame.
import { useEffect, useRef } from 'react';

export function PointerGlow() {
  const el = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let frame = 0;
    let x = 0;
    let y = 0;
    const place = () => {
      frame = 0;
      const g = el.current;
      if (!g) return;
      g.style.transform = `translate(${x}px, ${y}px)`;
      g.style.opacity = '1';
    };
    const move = (e: MouseEvent) => {
      x = e.clientX;
      y = e.clientY;
      if (!frame) frame = requestAnimationFrame(place);
    };
    const leave = () => el.current?.style.setProperty('opacity', '0');
    document.addEventListener('mousemove', move);
    document.documentElement.addEventListener('mouseleave', leave);
    return () => {
      document.removeEventListener('mousemove', move);
      document.documentElement.removeEventListener('mouseleave', leave);
      if (frame) cancelAnimationFrame(frame);
    };
  }, []);
  return <div ref={el} className="pointer-glow" aria-hidden="true" />;
}
