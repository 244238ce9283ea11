// One page of plain settings: its sections in order (the thumbnail section
// with the cache row), and the advanced program paths folded below.
import { useMemo } from 'react';
import { systemLang, t, tp } from '../../i18n/lang';
import { SECTIONS, type SettingDescriptor, type SettingGroup, settingDescriptors } from '../../settings/descriptors';
import { isChanged } from './search';
import { SettingRow } from './SettingRow';
import type { SettingsDialogProps } from './SettingsDialog';
import { ThumbCacheRow } from './SpecialPages';

export function GroupBody({ group, props, focus, advancedOpen, setAdvancedOpen }: {
  group: SettingGroup;
  props: SettingsDialogProps;
  focus: string | null;
  advancedOpen: boolean;
  setAdvancedOpen(open: boolean): void;
}) {
  const all = useMemo(() => settingDescriptors(systemLang()).filter((d) => d.group === group), [group]);
  const advanced = all.filter((d) => d.advanced);
  const row = (d: SettingDescriptor) => (
    <SettingRow key={d.key} d={d} settings={props.settings} update={props.update} flash={focus === d.key} />
  );
  return (
    <div className="set-page-body">
      {SECTIONS[group].map(([id, label]) => {
        const list = all.filter((d) => d.section === id && !d.advanced);
        const cacheRow = group === 'files' && id === 'thumbs';
        if (list.length === 0 && !cacheRow) return null;
        return (
          <section key={id} className="set-section" data-section={id}>
            <h4>{tp(label)}</h4>
            {list.map(row)}
            {cacheRow && <ThumbCacheRow toast={props.toast} />}
          </section>
        );
      })}
      {advanced.length > 0 && (
        <section className="set-advanced">
          <button className="set-advanced-toggle" onClick={() => setAdvancedOpen(!advancedOpen)}>
            {advancedOpen ? '▾' : '▸'} {t('고급 — 프로그램 경로 ({n})', 'Advanced — program paths ({n})', { n: advanced.length })}
            {advanced.some((d) => isChanged(d, props.settings)) && <span className="set-dot">●</span>}
          </button>
          {advancedOpen && advanced.map(row)}
        </section>
      )}
    </div>
  );
}
