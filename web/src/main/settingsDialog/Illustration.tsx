// Small pictures (96×56) beside some settings that mirror the current value.
import type { ReactNode } from 'react';

const W = 96;
const H = 56;
const ACCENT = 'var(--accent)';
const DIM = 'var(--border-strong, #888)';
const TEXT = 'var(--dim, #999)';

const bar = (y: number, h: number, on: boolean, key?: string) => (
  <rect key={key ?? `bar${y}`} x={4} y={y} width={W - 8} height={h} rx={1} fill={on ? ACCENT : 'none'} stroke={on ? ACCENT : DIM} strokeDasharray={on ? undefined : '2 2'} />
);

const rows = (count: number, from = 8) =>
  Array.from({ length: count }, (_, i) => <rect key={`r${i}`} x={10} y={from + i * 9} width={70} height={4} fill={TEXT} opacity={0.5} />);

function rowStyle(kind: string): ReactNode {
  const y = 21;
  const fill = kind === 'invert' || kind === 'fill' ? ACCENT : 'none';
  const stroke = kind.startsWith('outline') ? ACCENT : 'none';
  return (
    <>
      {rows(5, 6)}
      <rect x={6} y={y} width={84} height={10} fill={fill} fillOpacity={0.6} stroke={stroke}
        style={kind === 'outline-glow' ? { filter: `drop-shadow(0 0 2px ${ACCENT})` } : undefined} />
      {kind === 'bold' && <rect x={10} y={y + 3} width={70} height={5} fill={ACCENT} />}
    </>
  );
}

function grid(size: number): ReactNode {
  const out: ReactNode[] = [];
  for (let y = 4; y + size <= H - 2; y += size + 4) {
    for (let x = 4; x + size <= W - 2; x += size + 4) out.push(<rect key={`${x},${y}`} x={x} y={y} width={size} height={size} rx={2} fill={ACCENT} opacity={0.6} />);
  }
  return out;
}

const SIZE: Record<string, number> = { off: 0, s: 8, m: 12, l: 18, xl: 24 };

function picture(setting: string, value: unknown): ReactNode | null {
  const on = value === true || value === 'on' || value === 'auto';
  switch (setting) {
    case 'selStyle':
    case 'cursorStyle':
      return rowStyle(String(value));
    case 'colMinWidth': {
      const w = Number(value) / 2;
      return [0, 1, 2].map((i) => <rect key={i} x={6 + i * (w + 4)} y={8} width={w} height={40} fill="none" stroke={ACCENT} />);
    }
    case 'thumbSize':
      return grid(SIZE[String(value)] ?? 12);
    case 'listThumbs': {
      const s = SIZE[String(value)] ?? 0;
      return Array.from({ length: 4 }, (_, i) => (
        <g key={i}>
          <rect x={6} y={6 + i * 12} width={Math.max(4, s / 2)} height={Math.max(4, s / 2)} fill={s ? ACCENT : DIM} />
          <rect x={20} y={8 + i * 12} width={60} height={4} fill={TEXT} opacity={0.5} />
        </g>
      ));
    }
    case 'menuBar':
    case 'bookmarkBar':
    case 'projectBar':
    case 'tabFullWidth':
    case 'lockedTabIconOnly':
    case 'weatherEnabled':
    case 'zoomFixedChrome':
      return <>{bar(4, 8, on)}{rows(4, 18)}</>;
    case 'commandLine':
      return <>{rows(4, 6)}{bar(H - 12, 8, on)}</>;
    case 'sidebarCalendar':
      return <>{rows(4, 6)}<rect x={62} y={30} width={28} height={22} fill={on ? ACCENT : 'none'} stroke={DIM} /></>;
    case 'gitDecorations':
    case 'cloudBadges':
    case 'appIcons':
    case 'shellOverlays':
      return <>{rows(5, 6)}{[0, 1, 2, 3, 4].map((i) => <circle key={i} cx={86} cy={8 + i * 9} r={2.5} fill={on ? ACCENT : 'none'} stroke={DIM} />)}</>;
    case 'pointerGlow':
      return <circle cx={48} cy={28} r={14} fill={on ? ACCENT : 'none'} opacity={0.4} stroke={DIM} />;
    case 'highContrast':
    case 'reduceMotion':
      return <>{rows(5, 6)}<rect x={4} y={4} width={W - 8} height={H - 8} fill="none" stroke={value === 'on' ? ACCENT : DIM} strokeWidth={value === 'on' ? 2 : 1} /></>;
    default:
      if (setting.startsWith('canvas')) {
        const dashed = value === 'dashed' ? '3 2' : undefined;
        const none = value === 'none' || value === false;
        return [0, 1].map((i) => (
          <rect key={i} x={8 + i * 44} y={12} width={36} height={30} rx={value === true ? 6 : 1}
            fill={ACCENT} fillOpacity={0.25} stroke={none ? 'none' : ACCENT} strokeDasharray={dashed} strokeWidth={Number(value) || 1} />
        ));
      }
      return null;
  }
}

export function Illustration({ setting, value }: { setting: string; value: unknown }) {
  const shapes = picture(setting, value);
  if (shapes === null) return null;
  return (
    <svg className="set-illustration" width={W} height={H} viewBox={`0 0 ${W} ${H}`} aria-hidden="true">
      <rect x={0.5} y={0.5} width={W - 1} height={H - 1} rx={3} fill="var(--panel, transparent)" stroke="var(--border, #666)" />
      {shapes}
    </svg>
  );
}
