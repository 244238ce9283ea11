// The key-map editor: presets, conflicts, search, per-action chips and recording.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useEscape } from './dismiss';
import { t } from '../../../i18n/lang';
import { comboFromEvent, displayCombo } from '../keys/combo';
import { GROUP_LABELS, KEYMAP_PRESETS, KEY_ACTIONS, KEY_ACTION_BY_ID, type Keymap, conflicts } from '../keys/keymap';
import { recordCombo, removeBinding, takeOver } from '../keys/keymapEdit';
import { fuzzyScore, rankBy } from '../menus/fuzzy';
import type { ToastType } from '../../services/toasts';

const label = (id: string) => t(...KEY_ACTION_BY_ID.get(id)!.label);

export interface KeymapEditorProps {
  map: Keymap;
  setMap(map: Keymap): void;
  toast(message: string, type: ToastType): void;
  /** Recording or prompting: Escape belongs to the editor then. */
  setBusy?(busy: boolean): void;
}

export function KeymapEditor({ map, setMap, toast, setBusy }: KeymapEditorProps) {
  const [query, setQuery] = useState('');
  const [recording, setRecording] = useState<string | null>(null);
  const [prompt, setPrompt] = useState<{ id: string; combo: string; other: string } | null>(null);

  useEffect(() => {
    setBusy?.(recording !== null || prompt !== null);
  }, [recording, prompt, setBusy]);

  useEffect(() => {
    if (recording === null) return;
    const key = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      const out = recordCombo(map, recording, comboFromEvent(e), e.key);
      switch (out.kind) {
        case 'ignore':
          return;
        case 'reserved':
          return toast(t("'{combo}' 키는 목록 탐색용으로 예약되어 있습니다", "The '{combo}' key is reserved for list navigation", { combo: out.combo }), 'error');
        case 'conflict':
          setPrompt({ id: recording, combo: out.combo, other: out.other });
          break;
        case 'append':
          setMap(out.map);
          break;
      }
      setRecording(null);
    };
    window.addEventListener('keydown', key, true);
    return () => window.removeEventListener('keydown', key, true);
  }, [recording, map, setMap, toast]);

  const closePrompt = useCallback(() => setPrompt(null), []);
  useEscape(closePrompt, prompt !== null && recording === null);

  const found = useMemo(() => {
    if (query.trim() === '') return KEY_ACTIONS;
    const text = (a: (typeof KEY_ACTIONS)[number]) => `${t(...a.label)} ${a.id} ${(map[a.id] ?? []).map(displayCombo).join(' ')}`;
    return rankBy(KEY_ACTIONS, (a) => fuzzyScore(query, text(a)), KEY_ACTIONS.length);
  }, [query, map]);
  const groups = [...new Set(found.map((a) => a.group))];
  const clashes = conflicts(map);

  const applyPreset = (id: string) => {
    const preset = KEYMAP_PRESETS.find((p) => p.id === id)!;
    setRecording(null);
    setPrompt(null);
    setMap(structuredClone(preset.map));
    toast(t('프리셋 적용: {name}', 'Preset applied: {name}', { name: t(...preset.label) }), 'ok');
  };

  const confirmTakeOver = () => {
    if (!prompt) return;
    setMap(takeOver(map, prompt.id, prompt.other, prompt.combo));
    toast(t("'{combo}' → {act} ({other}에서 가져옴)", "'{combo}' → {act} (taken from {other})", {
      combo: displayCombo(prompt.combo), act: label(prompt.id), other: label(prompt.other),
    }), 'ok');
    setPrompt(null);
  };

  return (
    <div className="keymap-editor">
      <div className="km-presets">
        {t('프리셋:', 'Preset:')}
        {KEYMAP_PRESETS.map((p) => (
          <button key={p.id} title={t(...p.desc)} onClick={() => applyPreset(p.id)}>
            {t(...p.label)}
          </button>
        ))}
        <span className="km-hint">{t('버튼에 마우스를 올리면 설명이 보입니다', 'Hover over a button to see its description')}</span>
      </div>
      {clashes.length > 0 && (
        <div className="km-conflicts">
          ⚠ {t('충돌:', 'Conflict:')}{' '}
          {clashes.map((c) => `${displayCombo(c.combo)} (${c.actions.map(label).join(' / ')})`).join(', ')}
          {' — '}
          {t('먼저 정의된 액션이 우선합니다', 'the action defined first takes priority')}
        </div>
      )}
      <input
        className="km-search"
        placeholder={t('명령 검색…  (예: 복사, 탭, 보기)', 'Search commands…  (e.g. copy, tab, view)')}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      {found.length === 0 && <div className="km-empty">{t('일치하는 명령이 없습니다', 'No matching commands')}</div>}
      {groups.map((g) => (
        <section key={g} className="km-group">
          <h4>{t(...GROUP_LABELS[g])}</h4>
          {found.filter((a) => a.group === g).map((a) => (
            <div key={a.id} className="km-row" data-action={a.id}>
              <span className="km-label">{t(...a.label)}</span>
              {(map[a.id] ?? []).map((c) => (
                <span key={c} className="km-chip">
                  {displayCombo(c)}
                  <button title={t('바인딩 제거', 'Remove binding')} onClick={() => setMap(removeBinding(map, a.id, c))}>
                    ✕
                  </button>
                </span>
              ))}
              {recording === a.id ? (
                <span className="km-chip recording">{t('키를 누르세요… (Esc 취소)', 'Press a key… (Esc to cancel)')}</span>
              ) : (
                <button className="km-add" onClick={() => (setPrompt(null), setRecording(a.id))}>
                  + {t('추가', 'Add')}
                </button>
              )}
              {prompt?.id === a.id && (
                <span className="km-prompt">
                  {t("'{combo}'는 이미", "'{combo}' is already assigned to", { combo: displayCombo(prompt.combo) })}{' '}
                  <b>{label(prompt.other)}</b>
                  {t('에 할당되어 있습니다', '')}{' '}
                  <button onClick={confirmTakeOver}>{t('가져오기', 'Take over')}</button>
                  <button onClick={() => setPrompt(null)}>{t('취소', 'Cancel')}</button>
                </span>
              )}
            </div>
          ))}
        </section>
      ))}
      <p className="km-note">
        {t('화살표·Enter·Tab·Space 등 목록 탐색 키는 예약되어 변경할 수 없습니다', 'List navigation keys such as arrows, Enter, Tab, and Space are reserved and cannot be changed')}
      </p>
    </div>
  );
}

/** The editor on its own overlay until the settings dialog hosts it as a page. */
export function KeymapOverlay(props: KeymapEditorProps & { close(): void }) {
  const box = useRef<HTMLDivElement>(null);
  const busy = useRef(false);
  useEffect(() => {
    const down = (e: MouseEvent) => box.current && !box.current.contains(e.target as Node) && props.close();
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !busy.current) {
        e.preventDefault();
        e.stopPropagation();
        props.close();
      }
    };
    document.addEventListener('mousedown', down, true);
    window.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', down, true);
      window.removeEventListener('keydown', key);
    };
  }, [props.close]);
  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog keymap-dialog" role="dialog" aria-label={t('단축키 재정의', 'Customize shortcuts')}>
        <h3>{t('단축키 재정의', 'Customize shortcuts')}</h3>
        <KeymapEditor
          {...props}
          setBusy={(b) => {
            busy.current = b;
          }}
        />
      </div>
    </div>
  );
}
