// The side panel of a SketchUp model: its saved views and scenes, and its
// layers (tags) to show and hide.
import { t } from '../../i18n/lang';
import type { SkpMesh } from '../../render/model/skpMesh';

export function ModelSidePanel({ mesh, chosen, hidden, onChoose, onHidden }: {
  mesh: SkpMesh; chosen: number; hidden: Set<number>; onChoose(index: number): void; onHidden(h: Set<number>): void;
}) {
  const toggle = (id: number, shown: boolean) => {
    const next = new Set(hidden);
    if (shown) next.delete(id);
    else next.add(id);
    onHidden(next);
  };
  return (
    <aside className="model-panel" data-testid="model-panel">
      {mesh.scenes.length > 0 && (
        <section>
          <h4>{t('장면', 'Scenes')}</h4>
          <button type="button" className={chosen === -1 ? 'on' : ''} data-testid="model-scene-home" onClick={() => onChoose(-1)}>
            {mesh.camera ? t('저장된 시점', 'Saved view') : t('전체 보기', 'Fit all')}
          </button>
          {mesh.scenes.map((s, i) => (
            <button type="button" key={i} className={chosen === i ? 'on' : ''} data-testid="model-scene" onClick={() => onChoose(i)}
              title={s.camera ? undefined : t('카메라를 저장하지 않은 장면 — 스타일만 바꿉니다', 'Scene without a saved camera — changes style only')}>
              {s.name}
              {!s.camera && <small className="model-note">{t('스타일', 'style')}</small>}
            </button>
          ))}
        </section>
      )}
      {mesh.layers.length > 0 && (
        <section>
          <h4>{t('레이어', 'Layers')}</h4>
          <div className="model-layer-actions">
            <button type="button" data-testid="model-layers-all" onClick={() => onHidden(new Set())}>{t('모두', 'All')}</button>
            <button type="button" data-testid="model-layers-saved"
              onClick={() => onHidden(new Set(mesh.layers.filter((l) => l.hidden).map((l) => l.id)))}>{t('파일대로', 'As saved')}</button>
          </div>
          {mesh.layers.map((l) => (
            <label key={l.id} className="model-layer">
              <input type="checkbox" data-testid="model-layer" data-layer={l.name} checked={!hidden.has(l.id)}
                onChange={(e) => toggle(l.id, e.target.checked)} />
              {l.name || t('(이름 없음)', '(unnamed)')}
            </label>
          ))}
        </section>
      )}
    </aside>
  );
}
