// The board's toolbar, the alignment bar shown for two or more selected
// cards, and the colour popup of groups and notes.
import { useLayoutEffect, useState } from 'react';
import { t } from '../../i18n/lang';
import { PALETTE } from '../model/types';

export type ToolId = 'zoom-out' | 'zoom-in' | 'fit' | 'pack' | 'reset' | 'undo' | 'redo' | 'note' | 'group' | 'draw' | 'up';

export function Toolbar(p: { run(id: ToolId): void; canUndo: boolean; canRedo: boolean; drawing: boolean; showUp: boolean }) {
  const b = (id: ToolId, text: string, title?: string, extra: { disabled?: boolean; on?: boolean } = {}) => (
    <button key={id} className={`cv-tool${extra.on ? ' on' : ''}`} data-testid={`cv-${id}`} title={title} disabled={extra.disabled}
      onClick={() => p.run(id)}>
      {text}
    </button>
  );
  return (
    <div className="cv-toolbar" data-cv="ui" onPointerDown={(e) => e.stopPropagation()}>
      {b('zoom-out', '−')}
      {b('zoom-in', '＋')}
      {b('fit', t('맞춤', 'Fit'))}
      {b('pack', t('배치', 'Pack'), t('선택(없으면 전체)을 크기에 맞춰 빈틈 적게 배치 — 간격은 설정 > 캔버스 뷰', 'Pack selected (or all) into a tight layout — gap in Settings > Canvas view'))}
      {b('reset', t('정렬 초기화', 'Reset layout'))}
      <span className="cv-sep" />
      {b('undo', '⟲', t('실행 취소 (Ctrl+Z)', 'Undo (Ctrl+Z)'), { disabled: !p.canUndo })}
      {b('redo', '⟳', t('다시 실행 (Ctrl+Y)', 'Redo (Ctrl+Y)'), { disabled: !p.canRedo })}
      <span className="cv-sep" />
      {b('note', t('＋노트', '＋Note'), t('노트 추가', 'Add note'))}
      {b('group', t('＋그룹', '＋Group'), t('선택 항목을 그룹으로', 'Group selection'))}
      {b('draw', '✎', p.drawing
        ? t('드로잉 완료 (Esc)', 'Finish drawing (Esc)')
        : t('드로잉 모드 — 펜으로 그린다(필압 지원). 드로잉을 선택한 채 켜면 이어서 편집', 'Drawing mode — draw with pen (pressure aware). With a drawing selected, continues editing it'),
      { on: p.drawing })}
      {p.showUp && b('up', t('↑ 상위', '↑ Up'))}
    </div>
  );
}

export type AlignId = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom' | 'dist-h' | 'dist-v' | 'norm-w' | 'norm-h';

const ALIGN: [AlignId, string, string, string][] = [
  ['left', '⇤', '왼쪽 맞춤', 'Align left'],
  ['center', '⇔', '가로 가운데', 'Align center'],
  ['right', '⇥', '오른쪽 맞춤', 'Align right'],
  ['top', '⤒', '위 맞춤', 'Align top'],
  ['middle', '⇕', '세로 가운데', 'Align middle'],
  ['bottom', '⤓', '아래 맞춤', 'Align bottom'],
  ['dist-h', '⬌', '가로 등간격 분배', 'Distribute horizontally'],
  ['dist-v', '⬍', '세로 등간격 분배', 'Distribute vertically'],
];

export function AlignBar({ count, run }: { count: number; run(id: AlignId): void }) {
  const b = ([id, text, ko, en]: [AlignId, string, string, string], disabled = false) => (
    <button key={id} className="cv-tool" data-testid={`cv-align-${id}`} title={t(ko, en)} disabled={disabled} onClick={() => run(id)}>{text}</button>
  );
  return (
    <div className="cv-alignbar" data-cv="ui" onPointerDown={(e) => e.stopPropagation()}>
      <span className="cv-caption">{t('정렬', 'Align')}</span>
      {ALIGN.slice(0, 6).map((a) => b(a))}
      {ALIGN.slice(6).map((a) => b(a, count < 3))}
      <span className="cv-caption">{t('균일', 'Size')}</span>
      {b(['norm-w', '↔', '폭 균일화 — 선택 평균 폭으로, 비율 유지', 'Normalize width — to selection average, keep aspect'])}
      {b(['norm-h', '↕', '높이 균일화 — 선택 평균 높이로, 비율 유지', 'Normalize height — to selection average, keep aspect'])}
    </div>
  );
}

const POPUP = { w: 176, h: 84 };

/** Where the popup sits: 4 px below the button, or above when it would leave the window; 8 px inside the window. */
export function popupPlace(btn: { left: number; top: number; bottom: number }, winW: number, winH: number): { left: number; top: number } {
  let top = btn.bottom + 4;
  if (top + POPUP.h > winH - 8) top = btn.top - 4 - POPUP.h;
  const left = Math.min(Math.max(8, btn.left), winW - 8 - POPUP.w);
  return { left, top: Math.min(Math.max(8, top), winH - 8 - POPUP.h) };
}

export function ColorPopup(p: { anchor: DOMRect; color?: string; pick(color: string | null): void; close(): void }) {
  const [place, setPlace] = useState(() => popupPlace(p.anchor, window.innerWidth, window.innerHeight));
  useLayoutEffect(() => setPlace(popupPlace(p.anchor, window.innerWidth, window.innerHeight)), [p.anchor]);
  useLayoutEffect(() => {
    const away = (e: PointerEvent) => !(e.target as Element).closest?.('.cv-colors') && p.close();
    const esc = (e: KeyboardEvent) => e.key === 'Escape' && p.close();
    window.addEventListener('pointerdown', away, true);
    window.addEventListener('keydown', esc, true);
    return () => {
      window.removeEventListener('pointerdown', away, true);
      window.removeEventListener('keydown', esc, true);
    };
  }, [p.close]);
  return (
    <div className="cv-colors" data-cv="ui" data-testid="cv-colors" style={{ position: 'fixed', ...place, width: POPUP.w, minHeight: POPUP.h }}
      onPointerDown={(e) => e.stopPropagation()}>
      {PALETTE.map((c) => <button key={c} className="cv-swatch" style={{ background: c }} title={c} onClick={() => p.pick(c)} />)}
      <input type="color" className="cv-custom" title={t('직접 선택', 'Pick custom')} defaultValue={p.color ?? '#ffa178'}
        onChange={(e) => p.pick(e.target.value)} />
      <button className="cv-default" onClick={() => p.pick(null)}>{t('기본', 'Default')}</button>
    </div>
  );
}
