// The pen's toolbar while a drawing is edited: palette, own colour, three
// sizes, removing the last stroke, finishing and cancelling.
import { t } from '../../i18n/lang';
import { PALETTE } from '../model';

export const PEN_SIZES = [2, 4, 8] as const;

export interface PenToolbarProps {
  color: string;
  size: number;
  canUndo: boolean;
  onColor(color: string): void;
  onSize(size: number): void;
  onUndo(): void;
  onDone(): void;
  onCancel(): void;
}

export function PenToolbar(p: PenToolbarProps) {
  return (
    <div className="cv-pen-bar" onPointerDown={(e) => e.stopPropagation()}>
      {PALETTE.map((c) => (
        <button key={c} type="button" className={`cv-pen-swatch${p.color === c ? ' on' : ''}`} title={c}
          style={{ background: c }} onClick={() => p.onColor(c)} />
      ))}
      <input type="color" className="cv-pen-custom" title={t('직접 선택', 'Pick custom')} value={p.color}
        onChange={(e) => p.onColor(e.target.value)} />
      <span className="cv-pen-sep" />
      {PEN_SIZES.map((s) => (
        <button key={s} type="button" className={`cv-pen-size${p.size === s ? ' on' : ''}`}
          title={`${t('펜 굵기 ', 'Pen size ')}${s}px`} onClick={() => p.onSize(s)}>
          <span style={{ width: s + 2, height: s + 2 }} />
        </button>
      ))}
      <span className="cv-pen-sep" />
      <button type="button" disabled={!p.canUndo} title={t('마지막 획 취소 (Ctrl+Z)', 'Undo last stroke (Ctrl+Z)')} onClick={p.onUndo}>⟲</button>
      <button type="button" className="cv-pen-done" title={t('드로잉 완료 — 하나의 객체로 저장 (Esc)', 'Finish drawing — save as one object (Esc)')}
        onClick={p.onDone}>{t('✓ 완료', '✓ Done')}</button>
      <button type="button" title={t('드로잉 취소 — 이번 편집을 버린다', 'Cancel drawing — discard this edit')}
        onClick={p.onCancel}>{t('✕ 취소', '✕ Cancel')}</button>
    </div>
  );
}
