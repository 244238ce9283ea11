// The history graph beside its text rows: one 24-pixel row per commit, the
// lanes drawn in SVG, the badges, subject, author and date in text.
import { t } from '../../i18n/lang';
import { type GraphRow, ROW_HEIGHT, type Segment, graphWidth, laneColour, laneX, layoutGraph, withWorkingTree } from './graph';
import { type GitCommit, refBadge } from './vcsModel';

export interface HistoryGraphProps {
  commits: readonly GitCommit[];
  unpushed: ReadonlySet<string>;
  /** Changed files not yet saved (Git), drawn as the working tree above HEAD. */
  pending: number;
  onMenu(commit: GitCommit, x: number, y: number): void;
}

const MID = ROW_HEIGHT / 2;

function Line({ s, y1, y2 }: { s: Segment; y1: number; y2: number }) {
  return <line x1={laneX(s.from)} y1={y1} x2={laneX(s.to)} y2={y2} style={{ stroke: laneColour(s.colour) }} strokeWidth={1.6} />;
}

function Lanes({ row, width }: { row: GraphRow; width: number }) {
  const colour = laneColour(row.lane);
  return (
    <svg className="vg-lanes" width={width} height={ROW_HEIGHT} aria-hidden="true">
      {row.upper.map((s, i) => <Line key={`u${i}`} s={s} y1={0} y2={MID} />)}
      {row.lower.map((s, i) => <Line key={`l${i}`} s={s} y1={MID} y2={ROW_HEIGHT} />)}
      {row.working ? (
        <circle cx={laneX(row.lane)} cy={MID} r={4} style={{ fill: 'var(--bg)', stroke: colour }} strokeWidth={1.5} strokeDasharray="2 2" />
      ) : (
        <circle cx={laneX(row.lane)} cy={MID} r={4} style={{ fill: colour, stroke: 'var(--bg)' }} strokeWidth={1.5} />
      )}
    </svg>
  );
}

export function HistoryGraph({ commits, unpushed, pending, onMenu }: HistoryGraphProps) {
  const { rows, lanes } = layoutGraph(withWorkingTree(commits, pending));
  const width = graphWidth(lanes);
  return (
    <div className="vg-graph">
      {rows.map((row) => {
        const c = row.commit;
        return (
          <div
            key={c.hash}
            className={`vg-row${row.working ? ' working' : ''}`}
            data-hash={row.working ? undefined : c.hash}
            title={row.working ? c.subject : `${c.hash}\n${c.subject}`}
            onContextMenu={(e) => {
              if (row.working) return;
              e.preventDefault();
              onMenu(c, e.clientX, e.clientY);
            }}
          >
            <Lanes row={row} width={width} />
            <span className="vg-text">
              {unpushed.has(c.hash) && (
                <span className="vg-badge unpushed" title={t('아직 서버에 안 올린 저장 지점', 'Saved here but not uploaded yet')}>
                  {t('안 올림', 'not uploaded')}
                </span>
              )}
              {c.refs.map((ref) => {
                const b = refBadge(ref);
                return <span key={ref} className={`vg-badge ${b.style}`}>{b.text}</span>;
              })}
              <span className="vg-subject">{c.subject}</span>
              {!row.working && <span className="vg-meta">{`${c.author} · ${c.date}`}</span>}
            </span>
          </div>
        );
      })}
    </div>
  );
}
