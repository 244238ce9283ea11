// One setting: its label (with a dot when changed), description, picture,
// reset button and control. A change applies at once.
import { dialogs } from '../../api/desktop';
import { t, tp } from '../../i18n/lang';
import type { SettingDescriptor } from '../../settings/descriptors';
import type { Settings } from '../../settings/settings';
import { Illustration } from './Illustration';
import { isChanged, whereOf } from './search';

export interface RowProps {
  d: SettingDescriptor;
  settings: Settings;
  update(patch: Partial<Settings>): void;
  /** Search results also say where the setting lives. */
  showWhere?: boolean;
  flash?: boolean;
}

/** On this platform programs carry no extension, so the picker offers every file. */
async function browse(d: SettingDescriptor): Promise<string | null> {
  if (d.pickDir) {
    const dir = await dialogs.open({ directory: true, title: t('폴더 선택', 'Select folder') });
    return typeof dir === 'string' ? dir : null;
  }
  const file = await dialogs.open({ title: t('편집기 프로그램 선택', 'Select editor program') });
  return typeof file === 'string' ? file : null;
}

function Control({ d, settings, update }: RowProps) {
  const value = settings[d.key];
  const set = (v: unknown) => update({ [d.key]: v } as Partial<Settings>);
  if (d.type === 'bool') {
    return (
      <label className="set-switch">
        <input type="checkbox" role="switch" checked={value === true} onChange={(e) => set(e.target.checked)} />
        <span className="set-switch-track" />
      </label>
    );
  }
  if (d.type === 'select') {
    return (
      <select className="set-select" value={String(value ?? d.default)} onChange={(e) => set(e.target.value)}>
        {d.options!.map((o) => (
          <option key={o.value} value={o.value}>{tp(o.label)}</option>
        ))}
      </select>
    );
  }
  return (
    <span className="set-text">
      <input
        type="text"
        value={typeof value === 'string' ? value : ''}
        placeholder={d.placeholder ? tp(d.placeholder) : ''}
        onChange={(e) => set(e.target.value)}
        onKeyDown={(e) => e.stopPropagation()}
      />
      {(d.pickFile || d.pickDir) && (
        <button onClick={() => void browse(d).then((p) => p && set(p)).catch(() => undefined)}>{t('찾기…', 'Browse…')}</button>
      )}
    </span>
  );
}

export function SettingRow(props: RowProps) {
  const { d, settings, update, showWhere, flash } = props;
  const changed = isChanged(d, settings);
  return (
    <div className={`set-row${flash ? ' flash' : ''}`} data-key={d.key}>
      <div className="set-row-text">
        <div className="set-label">
          {tp(d.label)}
          {changed && <span className="set-dot" title={t('기본값에서 바뀜', 'Changed from default')}>●</span>}
        </div>
        <div className="set-desc">{tp(d.desc)}</div>
        {showWhere && <div className="set-where">{whereOf(d)}</div>}
      </div>
      <Illustration setting={d.key} value={settings[d.key]} />
      <button
        className="set-reset"
        disabled={!changed}
        title={t('기본값으로', 'Reset to default')}
        onClick={() => update({ [d.key]: d.default } as Partial<Settings>)}
      >
        ↺
      </button>
      <Control {...props} />
    </div>
  );
}
