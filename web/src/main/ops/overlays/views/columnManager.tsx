// The column-preset manager: presets on the left, the fields that can be
// added (built-in ones and the fields of enabled WDX plug-ins) and the columns
// of the chosen preset. Every change is written to the settings at once.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../../api/api';
import type { PluginDef } from '../../../../api/records';
import { t } from '../../../../i18n/lang';
import { type ColumnPreset, type Column, findPreset } from '../../../../settings/columns';
import { settingsStore, useSettings } from '../../../../settings/store';
import { columnLabel } from '../../../list/columns';
import { useWindow } from '../../../services/context';
import {
  BUILTIN_NAMES, type WdxFieldDef, builtinColumn, contentColumn, deletable, duplicatePreset, fieldTypeLabel, fieldUnits,
  hasColumn, newPreset, typedWidth, withColumnAdded, withColumnChanged, withColumnMoved, withColumnRemoved,
} from '../../flows/columnPresets';
import { useDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import { ManagerFrame } from '../../ui/ManagerFrame';

/** The fields of each enabled WDX plug-in: from its record, else asked of the plug-in. */
function useWdxFields(): { plugin: PluginDef; fields: WdxFieldDef[] }[] {
  const { win } = useWindow();
  const plugins = win.ctl.plugins().filter((p) => p.kind === 'wdx' && p.enabled !== false);
  const [asked, setAsked] = useState<Record<string, WdxFieldDef[]>>({});
  useEffect(() => {
    for (const p of plugins) {
      if ((p.fields?.length ?? 0) > 0 || asked[p.id]) continue;
      api.wdxFields(p.path).then(
        (f) => setAsked((a) => ({ ...a, [p.id]: Array.isArray(f) ? (f as WdxFieldDef[]) : [] })),
        () => setAsked((a) => ({ ...a, [p.id]: [] })),
      );
    }
  }, [plugins.map((p) => p.id).join()]);
  return plugins.map((plugin) => ({ plugin, fields: (plugin.fields?.length ?? 0) > 0 ? plugin.fields! : asked[plugin.id] ?? [] }));
}

function PresetName({ preset, rename }: { preset: ColumnPreset; rename(name: string): void }) {
  const [text, setText] = useState(preset.name);
  const done = useRef(false);
  const commit = () => {
    if (done.current) return;
    done.current = true;
    if (text.trim() !== '') rename(text.trim());
    else rename(preset.name);
  };
  return (
    <input
      autoFocus
      className="preset-rename"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') commit();
        if (e.key === 'Escape') {
          done.current = true;
          rename(preset.name);
        }
      }}
      onBlur={commit}
    />
  );
}

export default function ColumnManagerOverlay({ close }: OverlayProps<'col-mgr'>) {
  const { ops, win } = useWindow();
  const settings = useSettings();
  const presets = settings.columnPresets;
  const side = win.active.get();
  const activeId = win.presets?.ids()[side] ?? presets[0]?.id;
  const [chosenId, setChosenId] = useState(() => findPreset(presets, activeId ?? '').id);
  const [renaming, setRenaming] = useState<string | null>(null);
  const dragFrom = useRef<number | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, () => (renaming === null ? close() : setRenaming(null)));
  const groups = useWdxFields();
  const chosen = findPreset(presets, chosenId);
  const write = (columnPresets: ColumnPreset[]) => settingsStore.update({ columnPresets });

  const add = (c: Column) => {
    const next = withColumnAdded(presets, chosen.id, c);
    if (!next) return ops.showToast(t('이미 추가된 컬럼입니다', 'Column already added'), 'info');
    write(next);
  };

  const removePreset = () => {
    if (!deletable(presets, chosen)) return;
    const rest = presets.filter((p) => p.id !== chosen.id);
    write(rest);
    if (activeId === chosen.id) win.presets?.choose(side, rest[0].id);
    setChosenId(rest[0].id);
  };

  const createFrom = (p: ColumnPreset) => {
    write([...presets, p]);
    setChosenId(p.id);
  };

  return (
    <ManagerFrame
      box={box}
      className="col-manager"
      title={<>{t('컬럼 프리셋 (콜론 셋)', 'Column presets (column views)')}</>}
      note={t(
        '용도별 컬럼 구성을 프리셋으로 저장해 두고, 패널 컬럼 머리글을 우클릭하거나 우측 ▾ 버튼으로 전환합니다. 기본 컬럼(이름·확장자·크기·수정일)과 WDX 컨텐츠 필드를 섞어 쓸 수 있습니다.',
        'Save column layouts as presets and switch them by right-clicking the panel column header or the ▾ button on its right. Mix built-in columns (name·ext·size·date) with WDX content fields.',
      )}
    >
      <div className="col-manager-panes">
        <section className="presets-pane">
          <h4>{t('프리셋', 'Presets')}</h4>
          <ul>
            {presets.map((p) => (
              <li key={p.id} data-preset={p.id} className={p.id === chosen.id ? 'chosen' : undefined}
                onClick={() => setChosenId(p.id)} onDoubleClick={() => setRenaming(p.id)}>
                {renaming === p.id ? (
                  <PresetName preset={p} rename={(name) => {
                    setRenaming(null);
                    write(presets.map((x) => (x.id === p.id ? { ...x, name } : x)));
                  }} />
                ) : p.name}
                {p.id === activeId && <span title={t('이 패널의 활성 프리셋', 'Active preset of this panel')}> ●</span>}
              </li>
            ))}
          </ul>
          <div className="buttons">
            <button onClick={() => createFrom(newPreset())}>{t('새로 만들기', 'New')}</button>
            <button onClick={() => setRenaming(chosen.id)}>{t('이름 변경', 'Rename')}</button>
            <button onClick={() => createFrom(duplicatePreset(chosen))}>{t('복제', 'Duplicate')}</button>
            <button disabled={!deletable(presets, chosen)} title={chosen.locked ? t('기본 프리셋은 삭제할 수 없습니다', 'The default preset cannot be deleted') : undefined}
              onClick={removePreset}>{t('삭제', 'Delete')}</button>
          </div>
          <button disabled={chosen.id === activeId} onClick={() => win.presets?.choose(side, chosen.id)}>
            {chosen.id === activeId ? t('현재 패널에 적용됨', 'Applied to this panel') : t('이 패널에 적용', 'Apply to this panel')}
          </button>
        </section>
        <section className="fields-pane">
          <h4>{t('사용 가능한 필드', 'Available fields')}</h4>
          <h5>{t('기본 필드', 'Built-in fields')}</h5>
          <ul>
            {BUILTIN_NAMES.map((name) => {
              const c = builtinColumn(name);
              return (
                <li key={name} data-field={`builtin:${name}`}>
                  <span>{columnLabel(c)}</span> <small>{t('기본', 'built-in')}</small>
                  <button disabled={hasColumn(chosen, c)} onClick={() => add(c)}>{t('추가', 'Add')}</button>
                </li>
              );
            })}
          </ul>
          {groups.length === 0 && (
            <p className="note">
              {t('WDX 플러그인이 없습니다 — 플러그인 관리에서 추가하세요.', 'No WDX plugins — add one in the plugin manager.')}{' '}
              <button onClick={() => ops.runAction('plugins')}>{t('플러그인 관리…', 'Manage plugins…')}</button>
            </p>
          )}
          {groups.map(({ plugin, fields }) => (
            <div key={plugin.id} data-plugin={plugin.name}>
              <h5>{plugin.name}</h5>
              <ul>
                {fields.length === 0 && <li className="empty">{t('필드 없음', 'No fields')}</li>}
                {fields.map((f) => (
                  <li key={f.index} data-field={`${plugin.id}:${f.index}`}>
                    <span title={`${f.name} · ${fieldTypeLabel(f.ftype)}`}>{f.name}</span> <small>{fieldTypeLabel(f.ftype)}</small>
                    <button onClick={() => add(contentColumn(plugin, f))}>{t('추가', 'Add')}</button>
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </section>
        <section className="columns-pane">
          <h4>{t('표시 중인 컬럼', 'Active columns')} — {chosen.name}</h4>
          {chosen.columns.length === 0 && <p className="empty">{t('아직 컬럼이 없습니다 — 왼쪽에서 추가하세요.', 'No columns yet — add some on the left.')}</p>}
          <ul>
            {chosen.columns.map((c, i) => (
              <li key={`${i}-${c.kind === 'builtin' ? c.builtin : c.col.id}`} data-column={i}
                onDragOver={(e) => {
                  e.preventDefault();
                  const from = dragFrom.current;
                  if (from === null || from === i) return;
                  write(withColumnMoved(presets, chosen.id, from, i));
                  dragFrom.current = i;
                }}>
                <span className="grip" draggable title={t('드래그해 순서 변경', 'Drag to reorder')}
                  onDragStart={(e) => {
                    dragFrom.current = i;
                    e.dataTransfer.setData('text/x-col', String(i));
                  }}
                  onDragEnd={() => (dragFrom.current = null)}>⠿</span>
                {c.kind === 'builtin' && <span title={t('기본 컬럼', 'Built-in column')}>◈</span>}
                <input value={columnLabel(c)} onChange={(e) => write(withColumnChanged(presets, chosen.id, i,
                  c.kind === 'builtin' ? { ...c, label: e.target.value } : { ...c, col: { ...c.col, label: e.target.value } }))} />
                <ColumnUnit c={c} change={(next) => write(withColumnChanged(presets, chosen.id, i, next))} groups={groups} />
                {c.kind === 'builtin' && c.builtin === 'name' ? (
                  <input type="number" disabled title={t('이름 컬럼은 남는 공간을 채웁니다(가변)', 'Name column fills remaining space (flexible)')} />
                ) : (
                  <WidthField width={c.kind === 'builtin' ? c.width : c.col.width}
                    commit={(width) => write(withColumnChanged(presets, chosen.id, i, c.kind === 'builtin' ? { ...c, width } : { ...c, col: { ...c.col, width } }))} />
                )}
                <button onClick={() => write(withColumnRemoved(presets, chosen.id, i))}>{t('제거', 'Remove')}</button>
              </li>
            ))}
          </ul>
        </section>
      </div>
      <div className="dialog-buttons">
        <button onClick={close}>{t('닫기', 'Close')}</button>
      </div>
    </ManagerFrame>
  );
}

/** The unit choice of a content column whose field has more than one unit. */
/** A column's width, typed freely and brought into its range when the field is left (or Enter pressed). */
function WidthField({ width, commit }: { width: number; commit(width: number): void }) {
  const [text, setText] = useState<string | null>(null);
  const settle = () => {
    if (text === null) return;
    setText(null);
    const next = typedWidth(text);
    if (next !== width) commit(next);
  };
  return (
    <input type="number" min={50} max={400} title={t('너비(px)', 'Width (px)')} className="column-width"
      value={text ?? String(width)}
      onChange={(e) => setText(e.target.value)}
      onBlur={settle}
      onKeyDown={(e) => e.key === 'Enter' && settle()} />
  );
}

function ColumnUnit({ c, change, groups }: { c: Column; change(c: Column): void; groups: { plugin: PluginDef; fields: WdxFieldDef[] }[] }) {
  if (c.kind !== 'wdx') return null;
  const group = groups.find((g) => g.plugin.id === c.col.pluginId);
  const field = group?.fields.find((f) => f.index === c.col.fieldIndex);
  const units = field ? fieldUnits(field.units) : [];
  if (!group || !field || units.length < 2) return null;
  const unitIndex = typeof c.col.unitIndex === 'number' ? c.col.unitIndex : 0;
  return (
    <select title={t('단위', 'Unit')} value={unitIndex} onChange={(e) => {
      const made = contentColumn(group.plugin, field, Number(e.target.value));
      if (made.kind === 'wdx') change({ ...made, col: { ...made.col, width: c.col.width } });
    }}>
      {units.map((u, i) => <option key={i} value={i}>{u}</option>)}
    </select>
  );
}
