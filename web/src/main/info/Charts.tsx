// The charts of a folder or an archive: by type (ring), by extension, activity
// by month and the largest files.
import { formatSize, shownText } from '../../api/format';
import { t, tp } from '../../i18n/lang';
import { type Breakdown, CATEGORY_LOOK, activityMonths, barWidth } from './breakdown';

const RING = 128;
const RING_WIDTH = 18;

function lookOf(key: string) {
  return CATEGORY_LOOK[key] ?? CATEGORY_LOOK.other;
}

function Ring({ b }: { b: Breakdown }) {
  const r = (RING - RING_WIDTH) / 2;
  const circ = 2 * Math.PI * r;
  const total = b.categories.reduce((s, c) => s + c.size, 0);
  let offset = 0;
  return (
    <div className="chart-ring-box">
      <svg width={RING} height={RING} viewBox={`0 0 ${RING} ${RING}`} className="chart-ring">
        <circle cx={RING / 2} cy={RING / 2} r={r} fill="none" stroke="var(--border)" strokeWidth={RING_WIDTH} />
        {total > 0 && b.categories.map((c) => {
          const len = (c.size / total) * circ;
          const seg = (
            <circle key={c.key} cx={RING / 2} cy={RING / 2} r={r} fill="none" stroke={lookOf(c.key).color} strokeWidth={RING_WIDTH}
              strokeDasharray={`${len} ${circ - len}`} strokeDashoffset={-offset} transform={`rotate(-90 ${RING / 2} ${RING / 2})`}>
              <title>{`${tp(lookOf(c.key).label)} ${Math.round((c.size / total) * 100)}%`}</title>
            </circle>
          );
          offset += len;
          return seg;
        })}
        <text x="50%" y="48%" textAnchor="middle" className="chart-ring-total">{formatSize(b.totalSize)}</text>
        <text x="50%" y="62%" textAnchor="middle" className="chart-ring-sub">{t('{n}개 파일', '{n} files', { n: b.totalFiles })}</text>
      </svg>
      <ul className="chart-legend">
        {b.categories.map((c) => (
          <li key={c.key} data-category={c.key}>
            <i style={{ background: lookOf(c.key).color }} />
            <span>{tp(lookOf(c.key).label)}</span>
            <span className="dim">{total > 0 ? Math.round((c.size / total) * 100) : 0}% · {formatSize(c.size)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function Bars({ items }: { items: { key: string; label: string; value: number; text: string; tip: string; color?: string }[] }) {
  const max = items.reduce((m, i) => Math.max(m, i.value), 0);
  return (
    <div className="chart-bars">
      {items.map((i) => (
        <div key={i.key} className="chart-bar-row" title={i.tip}>
          <span className="chart-bar-label">{i.label}</span>
          <span className="chart-bar-track">
            <span className="chart-bar" style={{ width: `${barWidth(i.value, max)}%`, background: i.color ?? 'var(--accent)' }} />
          </span>
          <span className="chart-bar-text">{i.text}</span>
        </div>
      ))}
    </div>
  );
}

function Activity({ b }: { b: Breakdown }) {
  const months = activityMonths(b.activity);
  if (months.length === 0) return null;
  const w = 240;
  const h = 60;
  const max = Math.max(1, ...months.map((m) => m.count));
  const step = w / (months.length - 1);
  const pts = months.map((m, i) => `${(i * step).toFixed(1)},${(h - (m.count / max) * h).toFixed(1)}`);
  return (
    <div className="chart-activity">
      <svg width="100%" viewBox={`0 0 ${w} ${h}`} preserveAspectRatio="none" height={h}>
        <polygon points={`0,${h} ${pts.join(' ')} ${w},${h}`} fill="color-mix(in srgb, var(--accent) 30%, transparent)" />
        <polyline points={pts.join(' ')} fill="none" stroke="var(--accent)" strokeWidth={1.5} />
      </svg>
      <div className="chart-axis"><span>{months[0].month}</span><span>{months[months.length - 1].month}</span></div>
    </div>
  );
}

export function BreakdownCharts({ b }: { b: Breakdown }) {
  return (
    <div className="charts" data-testid="charts">
      <h4>{t('유형 구성', 'By type')}</h4>
      <Ring b={b} />
      {b.topExts.length > 0 && (
        <>
          <h4>{t('확장자 (크기순)', 'By extension (size)')}</h4>
          <Bars items={b.topExts.map((x) => ({
            key: x.ext, label: `.${x.ext}`, value: x.size, text: formatSize(x.size),
            tip: t('{ext} · {n}개 · {size}', '{ext} · {n} files · {size}', { ext: x.ext, n: x.count, size: formatSize(x.size) }),
          }))} />
        </>
      )}
      {b.activity.length > 0 && (
        <>
          <h4>{t('활동 추이 (수정월별 파일 수)', 'Activity (files by month)')}</h4>
          <Activity b={b} />
        </>
      )}
      {b.largest.length > 0 && (
        <>
          <h4>{t('가장 큰 파일', 'Largest files')}</h4>
          <Bars items={b.largest.map((f, i) => ({
            key: `${i}:${f.name}`, label: shownText(f.name), value: f.size, text: formatSize(f.size), tip: shownText(f.name), color: 'var(--info)',
          }))} />
        </>
      )}
    </div>
  );
}
