// The command line under the panels: a prompt with its panel's folder and a
// field whose Enter navigates or runs, with a history on Up and Down.
import { useRef, useState } from 'react';
import { shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import { pushCmdlineHistory, readCmdlineHistory } from '../../settings/stored';
import { useWindow } from '../services/context';
import type { Side } from '../types';
import { historyStep } from './commandLine';
import './cmdline.css';

/** The panel the command line works on. */
export function commandLineSide(target: 'active' | 'left' | 'right', dual: boolean, active: Side): Side {
  if (!dual) return 0;
  return target === 'left' ? 0 : target === 'right' ? 1 : active;
}

export function CommandLine() {
  const { ops, win } = useWindow();
  const [text, setText] = useState('');
  const at = useRef(-1);
  const field = useRef<HTMLInputElement>(null);
  const side = commandLineSide(win.settings().commandLineTarget, win.dual(), win.active.get());
  const cwd = win.panels.get()[side].cwd;

  const enter = async () => {
    const line = text.trim();
    if (line === '') return;
    pushCmdlineHistory(line);
    at.current = -1;
    setText('');
    if (await ops.runLine(side, line)) field.current?.blur();
  };

  const step = (dir: 'older' | 'newer') => {
    const next = historyStep(readCmdlineHistory(), at.current, dir);
    at.current = next.at;
    setText(next.text);
  };

  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      void enter();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (text !== '') setText('');
      else field.current?.blur();
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      step('older');
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      step('newer');
    }
  };

  return (
    <div className="cmdline" data-panel={side}>
      <span className="cmdline-prompt" title={shownText(cwd)}>
        {shownText(cwd)}
      </span>
      <span className="cmdline-mark">›</span>
      <input
        ref={field}
        className="cmdline-input"
        value={text}
        spellCheck={false}
        autoComplete="off"
        placeholder={t('경로 입력 후 Enter로 이동 · 그 밖의 명령은 현재 폴더에서 실행', 'Type a path + Enter to navigate · other commands run in the current folder')}
        onChange={(e) => {
          at.current = -1;
          setText(e.target.value);
        }}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
