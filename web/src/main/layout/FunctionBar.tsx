// The function-key bar: file operations on the left, zoom, split, terminal,
// palette, plug-ins and help on the right.
import { t } from '../../i18n/lang';
import { barText } from '../ops/actions/labels';
import type { ActionId } from '../ops/actions/table';

export interface FunctionBarProps {
  keys: (action: ActionId) => string;
  run: (action: ActionId) => void;
  zoom: number;
  dual: boolean;
  archive: boolean;
}

export function FunctionBar({ keys, run, zoom, dual, archive }: FunctionBarProps) {
  const ops: ActionId[] = ['view', 'edit', 'copy', 'move', 'mkdir', 'delete'];
  const where = archive ? 'archive' : 'local';
  return (
    <footer className="fbar">
      <div className="fbar-ops">
        {ops.map((action) => (
          <button key={action} className="fkey" onClick={() => run(action)}>
            <span className="fkey-sc">{keys(action)}</span> {barText(action, where)}
          </button>
        ))}
      </div>
      <div className="fbar-right">
        <div className="zoom-ctl" title={t('UI 배율 — Ctrl+휠로도 조절', 'UI scale — also adjust with Ctrl+scroll')}>
          <button onClick={() => run('zoom-out')} aria-label={t('축소', 'Zoom out')}>
            −
          </button>
          <button
            className="zoom-pct"
            title={t('100%로 초기화 ({sc})', 'Reset to 100% ({sc})', { sc: keys('zoom-reset') })}
            onClick={() => run('zoom-reset')}
          >
            {Math.round(zoom * 100)}%
          </button>
          <button onClick={() => run('zoom-in')} aria-label={t('확대', 'Zoom in')}>
            ＋
          </button>
        </div>
        <button
          className="fbtn"
          title={
            dual
              ? t('분할 해제 — 단일 패널 ({sc})', 'Unsplit — single panel ({sc})', { sc: keys('split') })
              : t('분할 — 두 번째 패널 ({sc})', 'Split — second panel ({sc})', { sc: keys('split') })
          }
          onClick={() => run('split')}
        >
          ◫ {dual ? t('분할', 'Split') : t('단일', 'Single')}
        </button>
        <button className="fbtn" title={t('터미널 패널 ({sc})', 'Terminal panel ({sc})', { sc: keys('terminal') })} onClick={() => run('terminal')}>
          🖥 {t('터미널', 'Terminal')}
        </button>
        <button className="fbtn" onClick={() => run('palette')}>
          Ctrl+P {t('명령 팔레트', 'Command Palette')}
        </button>
        <button className="fbtn" onClick={() => run('plugins')}>
          🔌 {t('플러그인', 'Plugins')}
        </button>
        <button className="fbtn" title={t('단축키 도움말', 'Keyboard shortcuts help')} onClick={() => run('cheatsheet')}>
          F1 {t('도움말', 'Help')}
        </button>
      </div>
    </footer>
  );
}
