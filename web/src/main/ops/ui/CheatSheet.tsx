// The shortcut cheat sheet.
import { useRef } from 'react';
import { type TextPair, t } from '../../../i18n/lang';
import { displayCombo } from '../keys/combo';
import { sheetText } from '../actions/labels';
import type { ActionId } from '../actions/table';
import { GROUP_LABELS, type KeyGroup, type Keymap } from '../keys/keymap';
import { useDismiss } from './dismiss';

/** A row: fixed key text, or an action (all its keys) with its cheat-sheet text. */
type Line = { keys: string; label: TextPair } | { action: ActionId };

const SHEET: [KeyGroup, Line[]][] = [
  ['nav', [
    { keys: 'Tab', label: ['패널 전환', 'Switch panel'] },
    { keys: '↑ ↓', label: ['커서 이동', 'Move cursor'] },
    { keys: 'PgUp PgDn', label: ['페이지 이동', 'Page up / down'] },
    { keys: 'Home End', label: ['처음 / 끝', 'First / last'] },
    { keys: 'Enter', label: ['열기 (폴더/아카이브/실행)', 'Open (folder/archive/run)'] },
    { action: 'go-up' }, { action: 'back' }, { action: 'forward' },
    { action: 'tab-new' }, { action: 'tab-close' }, { action: 'tab-next' },
  ]],
  ['select', [
    { keys: 'Space / Insert', label: ['선택 토글 (폴더는 크기 계산)', 'Toggle selection (folders: compute size)'] },
    { action: 'select-wild' }, { action: 'deselect-wild' },
    { keys: 'Shift+↑ ↓', label: ['범위 선택', 'Range select'] },
    { keys: t('Ctrl+클릭', 'Ctrl+Click'), label: ['개별 선택', 'Individual select'] },
    { action: 'select-all' },
    { keys: 'Esc', label: ['선택 해제 / 닫기', 'Deselect / close'] },
  ]],
  ['fileops', [
    { action: 'rename' },
    { action: 'view' },
    { action: 'view-builtin' },
    { action: 'edit' },
    { action: 'copy' },
    { keys: t('드래그', 'Drag'), label: ['반대 패널로 복사/이동', 'Copy/move to other panel'] },
    { keys: t('Alt+드래그', 'Alt+Drag'), label: ['외부 앱으로 끌어내기 (업로드 창 등)', 'Drag out to other apps (upload dialogs, …)'] },
    { action: 'pack' },
    { action: 'unpack' },
    ...(['move', 'clip-copy', 'clip-cut', 'clip-paste', 'copy-path', 'copy-name', 'mkdir', 'newfile', 'delete', 'delete-perm', 'undo', 'redo', 'multi-rename'] as const)
      .map((action) => ({ action })),
  ]],
  ['misc', [
    { action: 'palette' }, { action: 'quickview' },
    { action: 'info' },
    { action: 'tree' }, { action: 'filter' }, { action: 'search' },
    { action: 'fav' },
    ...(['view-detail', 'view-brief', 'view-thumbs', 'view-canvas', 'view-cycle', 'hidden', 'settings', 'refresh'] as const).map((action) => ({ action })),
    { action: 'swap' },
    { keys: t('문자 입력', 'Type a character'), label: ['빠른 검색 점프', 'Quick search jump'] },
    { action: 'cheatsheet' },
  ]],
];

function lineText(line: Line, map: Keymap): [string, string] {
  if ('keys' in line) return [line.keys, t(...line.label)];
  const keys = (map[line.action] ?? []).map(displayCombo).join(' / ') || '—';
  return [keys, sheetText(line.action)];
}

const CLOSE_KEYS = ['F1', '?'];

export function CheatSheet({ map, close, editKeys }: { map: Keymap; close(): void; editKeys(): void }) {
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, close, CLOSE_KEYS);
  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog cheatsheet" role="dialog" aria-label={t('단축키', 'Shortcuts')}>
        <div className="cs-head">
          <h3>⌨ {t('단축키', 'Shortcuts')}</h3>
          <span className="cs-note">{t('Esc 또는 F1로 닫기', 'Esc or F1 to close')}</span>
          <button onClick={editKeys}>{t('단축키 변경…', 'Edit shortcuts…')}</button>
          <button onClick={close}>{t('닫기', 'Close')}</button>
        </div>
        <div className="cs-groups">
          {SHEET.map(([group, lines]) => (
            <section key={group} className="cs-group">
              <h4>{t(...GROUP_LABELS[group])}</h4>
              {lines.map((line, i) => {
                const [keys, label] = lineText(line, map);
                return (
                  <div key={i} className="cs-row">
                    <kbd>{keys}</kbd>
                    <span>{label}</span>
                  </div>
                );
              })}
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
