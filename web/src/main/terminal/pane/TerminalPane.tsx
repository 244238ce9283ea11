// The terminal docked under the panels: an xterm.js emulator over one shell
// session of the back end. It follows the active panel's folder by typing a
// change of folder, keeps its session while hidden, and ends it when closed.
// This module carries the emulator library and loads in a chunk of its own.
import { FitAddon } from '@xterm/addon-fit';
import { type ITheme, Terminal } from '@xterm/xterm';
import '@xterm/xterm/css/xterm.css';
import { type RefObject, useEffect, useRef, useState } from 'react';
import { api } from '../../../api/api';
import { onEvent } from '../../../api/events';
import { t } from '../../../i18n/lang';
import { KEYS, readTermFollow, readTermHeight } from '../../../settings/stored';
import { setRaw } from '../../../settings/storage';
import { comboFromEvent, displayCombo } from '../../ops/keys/combo';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import { type Emulator, type PaneSession, createPaneSession, nextSessionId } from '../paneSession';
import { draggedHeight } from '../shellText';
import './terminal.css';

export interface TerminalPaneProps {
  visible: boolean;
  /** The active panel's folder. */
  cwd: string;
  /** The combinations bound to the terminal toggle action. */
  toggleCombos: readonly string[];
  onToggle(): void;
  onClose(): void;
  onOpenExternal(): void;
  toast(message: string, type?: ToastType): void;
}

/** A colour with a two-digit hex alpha, for hex and rgb() colours; others unchanged. */
export function withAlpha(colour: string, alpha: string): string {
  const c = colour.trim();
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(c);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}${alpha}`;
  if (/^#[0-9a-f]{6}$/i.test(c)) return `${c}${alpha}`;
  const rgb = /^rgb\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)\s*\)$/i.exec(c);
  if (rgb) return `rgba(${rgb[1]}, ${rgb[2]}, ${rgb[3]}, ${(parseInt(alpha, 16) / 255).toFixed(3)})`;
  return c;
}

function themeColours(): ITheme {
  const style = getComputedStyle(document.documentElement);
  const v = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  const accent = v('--accent', '#7aa2f7');
  return {
    background: v('--bg', '#16161a'),
    foreground: v('--text', '#e6e6e6'),
    cursor: accent,
    cursorAccent: v('--bg', '#16161a'),
    selectionBackground: withAlpha(accent, '55'),
  };
}

function monoFont(): string {
  return getComputedStyle(document.documentElement).getPropertyValue('--mono').trim() || '"Cascadia Mono", Consolas, monospace';
}

/** The emulator as the session sees it. */
function emulatorOf(term: Terminal, fit: FitAddon, box: HTMLElement): Emulator {
  return {
    get cols() {
      return term.cols;
    },
    get rows() {
      return term.rows;
    },
    write: (data) => term.write(data),
    fit: () => {
      if (box.clientHeight > 0 && box.clientWidth > 0) fit.fit();
    },
    focus: () => term.focus(),
    dispose: () => term.dispose(),
  };
}

/** A new emulator drawn into `el`, with its fitting add-on. */
function openEmulator(el: HTMLElement) {
  const emulator = new Terminal({
    fontFamily: monoFont(),
    fontSize: 13,
    cursorBlink: true,
    scrollback: 5000,
    theme: themeColours(),
  });
  const fit = new FitAddon();
  emulator.loadAddon(fit);
  emulator.open(el);
  return { emulator, fit };
}

/** One emulator and shell session from mount to unmount; `latest` gives the pane's props as they are now. */
function useTerminalSession(box: RefObject<HTMLDivElement | null>, latest: { readonly current: TerminalPaneProps }) {
  const session = useRef<PaneSession | null>(null);
  const term = useRef<Terminal | null>(null);
  useEffect(() => {
    const el = box.current!;
    const { emulator, fit } = openEmulator(el);
    term.current = emulator;
    const s = createPaneSession(nextSessionId(), emulatorOf(emulator, fit, el), {
      termOpen: api.termOpen,
      termWrite: api.termWrite,
      termResize: api.termResize,
      termKill: api.termKill,
      homeDir: api.homeDir,
      listen: (name, handler) => onEvent(name, handler),
    }, {
      exited: () => latest.current.onClose(),
      failed: (e) => latest.current.toast(errorText(e), 'error'),
    });
    session.current = s;
    emulator.attachCustomKeyEventHandler((e) => {
      const combo = comboFromEvent(e);
      if (combo === null || !latest.current.toggleCombos.includes(combo)) return true;
      // The toggle key hides the pane; the shell never sees it.
      e.preventDefault();
      if (e.type === 'keydown') latest.current.onToggle();
      return false;
    });
    emulator.onData((data) => s.type(data));
    s.resize();
    // Keys typed while the shell starts belong to it, not to the panels.
    emulator.focus();
    void s.start(latest.current.cwd);
    const watch = new ResizeObserver(() => {
      if (el.clientHeight > 0) s.resize();
    });
    watch.observe(el);
    return () => {
      watch.disconnect();
      s.close();
      session.current = null;
      term.current = null;
    };
  }, []);
  return { session, term };
}

export default function TerminalPane(p: TerminalPaneProps) {
  const box = useRef<HTMLDivElement>(null);
  const latest = useRef(p);
  latest.current = p;
  const { session, term } = useTerminalSession(box, latest);
  const lastSeen = useRef(p.cwd);
  const [height, setHeight] = useState(readTermHeight);
  const [follow, setFollow] = useState(readTermFollow);
  const followRef = useRef(follow);
  followRef.current = follow;

  // Shown again: the theme may have changed meanwhile.
  useEffect(() => {
    const emulator = term.current;
    if (!emulator) return;
    if (!p.visible) {
      emulator.blur();
      return;
    }
    const frame = requestAnimationFrame(() => {
      emulator.options.theme = themeColours();
      session.current?.resize();
      emulator.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [p.visible]);

  // Following the active panel (folders compared exactly: this system tells /a/B from /a/b).
  useEffect(() => {
    if (p.cwd === lastSeen.current) return;
    lastSeen.current = p.cwd;
    if (followRef.current) session.current?.cd(p.cwd);
  }, [p.cwd]);

  const cdHere = () => {
    if (p.cwd === '') return;
    const s = session.current;
    const done = s?.cd(p.cwd);
    if (done === 'folder') {
      p.toast(t('이 폴더 이름은 터미널에 입력할 수 없는 문자를 담고 있습니다', 'This folder name holds characters that cannot be typed into the terminal'), 'error');
    } else if (done === 'shell') {
      p.toast(t('이 셸({shell})의 따옴표 규칙을 몰라 폴더 이동을 입력하지 않습니다', 'The quoting of this shell ({shell}) is not known, so no change of folder is typed', { shell: s?.shell() || '?' }), 'error');
    }
  };

  const toggleFollow = () => {
    const on = !follow;
    setFollow(on);
    setRaw(KEYS.termFollow, on ? '1' : '0');
    if (on) session.current?.cd(p.cwd);
  };

  const startResize = (e: React.MouseEvent) => {
    e.preventDefault();
    const start = height;
    const startY = e.clientY;
    let now = start;
    const move = (m: MouseEvent) => {
      now = draggedHeight(start, startY, m.clientY);
      setHeight(now);
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      setRaw(KEYS.termHeight, String(now));
      session.current?.resize();
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  };

  const toggleKey = p.toggleCombos[0] ? displayCombo(p.toggleCombos[0]) : t('토글 키', 'toggle key');
  return (
    <div className="term-pane" style={{ height, display: p.visible ? undefined : 'none' }}>
      <div className="term-resize" title={t('드래그로 높이 조절', 'Drag to resize height')} onMouseDown={startResize} />
      <div className="term-head">
        <span className="term-title">🖥 {t('터미널', 'Terminal')}</span>
        <span className="term-cwd" title={p.cwd}>
          {`\u200e${p.cwd}\u200e`}
        </span>
        <button
          className={`term-btn${follow ? ' on' : ''}`}
          aria-pressed={follow}
          title={t('폴더 연동 — 활성 패널 이동 시 자동으로 cd합니다', 'Follow folder — auto cd when the active pane changes folder')}
          onClick={toggleFollow}
        >
          🔗 {t('연동', 'Follow')}
        </button>
        <button className="term-btn" title={t('활성 패널의 현재 폴더로 이동 (cd)', "cd to the active pane's current folder")} onClick={cdHere}>
          📂 {t('현재 폴더', 'Current folder')}
        </button>
        <button className="term-btn" title={t('외부 터미널 창으로 열기', 'Open in external terminal window')} onClick={p.onOpenExternal}>
          ↗
        </button>
        <button
          className="term-btn term-close"
          title={t('터미널 닫기 — 세션 종료 (숨기기는 {key})', 'Close terminal — end session (hide with {key})', { key: toggleKey })}
          onClick={p.onClose}
        >
          ✕
        </button>
      </div>
      <div className="term-box" ref={box} />
    </div>
  );
}
