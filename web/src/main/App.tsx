import { useEffect, useState } from 'react';
import { appVersion } from '../api/desktop';
import { eventsReady, listen, shellOp } from '../shell';
import { tp } from '../i18n/lang';
import { PRODUCT_NAME, TEXTS } from '../i18n/texts';
import type { Settings } from '../settings/settings';
import { settingsStore, useSettings } from '../settings/store';
import { exportSettings, importSettings } from '../settings/transfer';
import { chooseThemeMode } from '../theme/apply';
import { loadThemeState, type ThemeMode } from '../theme/state';
import { MainWindow } from './MainWindow';
import type { WindowModel } from './window/windowModel';

// The main page shows the two-panel window; `?page=core` shows the page-core
// check page (theme mode, a few settings and the settings transfer).
export function App({ model }: { model?: WindowModel }) {
  return isCorePage() ? <CorePage /> : <MainWindow model={model} />;
}

export function isCorePage(): boolean {
  return new URLSearchParams(window.location.search).get('page') === 'core';
}

function CorePage() {
  const [version, setVersion] = useState('…');
  const settings = useSettings();
  const [mode, setMode] = useState<ThemeMode>(() => loadThemeState().mode);
  const [transfer, setTransfer] = useState('');
  const [note, setNote] = useState('');

  useEffect(() => {
    appVersion().then(setVersion, () => setVersion(''));
  }, []);

  const heard = useEventRoundTrip();

  const change = <K extends keyof Settings>(key: K, value: Settings[K]) => {
    // The page follows the change (language reload, window state) from the store.
    settingsStore.update({ [key]: value } as Partial<Settings>);
  };

  const chooseMode = (m: ThemeMode) => {
    void chooseThemeMode(m);
    setMode(m);
  };

  const runImport = () => {
    const r = importSettings(transfer);
    setNote(r.ok ? tp(TEXTS.imported, { n: r.count }) : r.error);
    if (r.ok) settingsStore.reload();
  };

  return (
    <main className="app">
      <div className="app-body core-page">
        <h1>{PRODUCT_NAME}</h1>
        <p data-testid="version">{version}</p>
        <p data-testid="event" hidden>{heard}</p>
        <div role="group" data-testid="theme-modes">
          {(['dark', 'light', 'system'] as const).map((m) => (
            <button key={m} type="button" data-mode={m} aria-pressed={mode === m} onClick={() => chooseMode(m)}>
              {tp(m === 'dark' ? TEXTS.modeDark : m === 'light' ? TEXTS.modeLight : TEXTS.modeSystem)}
            </button>
          ))}
        </div>
        <label>
          <select data-testid="lang" value={settings.lang} onChange={(e) => change('lang', e.target.value as Settings['lang'])}>
            <option value="ko">한국어</option>
            <option value="en">English</option>
          </select>
        </label>
        <label>
          <input type="checkbox" data-testid="showHidden" checked={settings.showHidden}
            onChange={(e) => change('showHidden', e.target.checked)} />
          {tp(['숨김 파일 표시', 'Show hidden files'])}
        </label>
        <label>
          <input type="checkbox" data-testid="rememberWindowState" checked={settings.rememberWindowState}
            onChange={(e) => change('rememberWindowState', e.target.checked)} />
          {tp(['창 위치·크기 기억', 'Remember window position & size'])}
        </label>
        <div>
          <button type="button" data-testid="export" onClick={() => setTransfer(exportSettings())}>{tp(TEXTS.exportSettings)}</button>
          <button type="button" data-testid="import" onClick={runImport}>{tp(TEXTS.importSettings)}</button>
          <p data-testid="note">{note}</p>
          <textarea data-testid="transfer" value={transfer} onChange={(e) => setTransfer(e.target.value)} rows={6} cols={60} />
        </div>
      </div>
    </main>
  );
}

/** One event sent through the back end and heard again: the event stream works. */
function useEventRoundTrip(): string {
  const [heard, setHeard] = useState('…');
  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    listen<string>('bm-hello', (e) => setHeard(String(e.payload)))
      .then(async (u) => {
        stop = u;
        if (gone) return u();
        // The stream must be connected before the event is sent, or a
        // browser page would miss it.
        await eventsReady();
        await shellOp('event', 'emit', { event: 'bm-hello', payload: 'pong' });
      })
      .catch((e) => setHeard(`error: ${String(e)}`));
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
  return heard;
}
