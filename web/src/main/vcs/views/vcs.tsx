// The version-control panel of a repository over the window, opened from a
// panel's branch chip. It closes on Escape and on a press outside its box;
// its own history menu and text fields keep their keys and presses.
import { useEffect, useRef } from 'react';
import { t } from '../../../i18n/lang';
import { useWindow } from '../../services/context';
import { VcsPanel } from '../VcsPanel';
import { overlayOf } from '../../ops/overlays/overlays';
import type { OverlayProps } from '../../ops/overlays/registry';

export default function VcsOverlay({ overlay, close }: OverlayProps<'vcs'>) {
  const box = useRef<HTMLDivElement>(null);
  const { ui } = useWindow();
  const menuOpen = useRef(false);
  menuOpen.current = !!overlayOf(ui.overlays, 'menu');
  useEffect(() => {
    const down = (e: MouseEvent) => {
      const target = e.target as Element;
      if (menuOpen.current || target.closest?.('.ctx-menu, .ctx-backdrop')) return;
      if (box.current && !box.current.contains(target)) close();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || menuOpen.current) return;
      e.preventDefault();
      close();
    };
    document.addEventListener('mousedown', down, true);
    window.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', down, true);
      window.removeEventListener('keydown', key);
    };
  }, [close]);
  return (
    <div className="dialog-backdrop">
      <div className="dialog vcs-dialog" ref={box} role="dialog" aria-label={t('버전 관리', 'Version control')}>
        <button className="vcs-dialog-close" title={t('닫기', 'Close')} onClick={close}>✕</button>
        <VcsPanel root={overlay.root} />
      </div>
    </div>
  );
}
