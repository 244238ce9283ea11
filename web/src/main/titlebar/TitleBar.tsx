// The application's own title bar: a drag region with the product name, the
// weather chip, and the three window buttons.
import { win } from '../../api/desktop';
import { t } from '../../i18n/lang';
import { WeatherChip } from './WeatherChip';

const ignore = () => undefined;

/** A press on the bar itself (not on a button) moves the window. */
function startDrag(e: React.MouseEvent) {
  if (e.button !== 0 || (e.target as HTMLElement).closest('button, .weather')) return;
  win.startDragging().catch(ignore);
}

function Icon({ kind }: { kind: 'min' | 'max' | 'close' }) {
  return (
    <svg width="11" height="11" viewBox="0 0 11 11" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="1">
      {kind === 'min' && <line x1="1" y1="5.5" x2="10" y2="5.5" />}
      {kind === 'max' && <rect x="1.5" y="1.5" width="8" height="8" rx="1.5" />}
      {kind === 'close' && <path d="M1.5 1.5 L9.5 9.5 M9.5 1.5 L1.5 9.5" />}
    </svg>
  );
}

export function TitleBar(p: { weather: boolean; city: string; unit: 'c' | 'f' }) {
  return (
    <header
      className="titlebar"
      data-drag-region=""
      onMouseDown={startDrag}
      onDoubleClick={(e) => !(e.target as HTMLElement).closest('button') && win.toggleMaximize().catch(ignore)}
    >
      <div className="logo" data-drag-region="">
        <span className="logo-glyph">◧</span>
        <span className="logo-name">
          <b>brindle</b>moss
        </span>
      </div>
      <div className="titlebar-center" data-drag-region="" />
      {p.weather && <WeatherChip city={p.city} unit={p.unit} />}
      <div className="win-buttons">
        {(
          [
            ['min', t('최소화', 'Minimize'), win.minimize],
            ['max', t('최대화/복원', 'Maximize/Restore'), win.toggleMaximize],
            ['close', t('닫기', 'Close'), win.close],
          ] as const
        ).map(([kind, label, run]) => (
          <button key={kind} className={`win-btn ${kind}`} title={label} aria-label={label} onClick={() => run().catch(ignore)}>
            <Icon kind={kind} />
          </button>
        ))}
      </div>
    </header>
  );
}
