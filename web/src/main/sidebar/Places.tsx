// The sidebar's recent folders and network places.
import { useEffect, useState } from 'react';
import { api } from '../../api/api';
import type { FileEntry, PluginDef } from '../../api/records';
import { t } from '../../i18n/lang';
import { readNetConnections } from '../../settings/stored';
import { mostRecent } from '../panel/frecency';
import { NETWORK, baseName } from '../path/pathKinds';
import { useWindow } from '../services/context';

const RECENT_COUNT = 40;

/** A row that navigates the active panel on a click and opens a new tab on a middle click. */
function PlaceRow({ path, title, children, className = '' }: { path: string; title: string; children: React.ReactNode; className?: string }) {
  const { win } = useWindow();
  return (
    <div
      className={`sb-row ${className}`}
      data-path={path}
      title={title}
      onClick={() => win.ctl.navigate(win.active.get(), path)}
      onMouseDown={(e) => e.button === 1 && e.preventDefault()}
      onAuxClick={(e) => e.button === 1 && win.ctl.openPathInNewTab(win.active.get(), path)}
    >
      {children}
    </div>
  );
}

export function RecentFolders() {
  const { win } = useWindow();
  const paths = mostRecent(win.ctl.frecency(), RECENT_COUNT);
  if (paths.length === 0) return <div className="sb-empty">{t('최근 방문한 폴더가 없습니다', 'No recently visited folders')}</div>;
  return (
    <div className="sb-list">
      {paths.map((p) => (
        <PlaceRow key={p} path={p} title={p} className="sb-two-line">
          <span className="sb-glyph">📁</span>
          <span className="sb-lines">
            <span className="sb-name">{baseName(p) || p}</span>
            <span className="sb-dim">{p}</span>
          </span>
        </PlaceRow>
      ))}
    </div>
  );
}

export function NetworkPlaces() {
  const { ops } = useWindow();
  const [plugins, setPlugins] = useState<PluginDef[]>([]);
  const [drives, setDrives] = useState<FileEntry[]>([]);
  useEffect(() => {
    api.pluginsGet().then((list) => setPlugins(Array.isArray(list) ? list : []), () => undefined);
    api.listDrives().then((list) => setDrives(Array.isArray(list) ? list : []), () => undefined);
  }, []);
  const connections = readNetConnections();
  const wfx = plugins.filter((p) => p.kind === 'wfx' && p.enabled);
  const networkDrives = drives.filter((d) => (d as FileEntry & { type?: number }).type === 4);
  return (
    <div className="sb-list">
      <div className="sb-subhead">{t('내장 접속 (SFTP·FTP)', 'Built-in (SFTP·FTP)')}</div>
      {connections.length === 0 && <div className="sb-empty">{t('저장된 내장 접속이 없습니다', 'No built-in connections')}</div>}
      {connections.map((c) => {
        const proto = c.protocol.toUpperCase();
        return (
          <PlaceRow key={c.id} path={`${NETWORK}\\${c.name}`} title={`${proto} · ${c.username}@${c.host}:${c.port}`} className="sb-two-line">
            <span className="sb-glyph">🖧</span>
            <span className="sb-lines">
              <span className="sb-name">{c.name}</span>
              <span className="sb-dim">{`${proto} · ${c.host}`}</span>
            </span>
          </PlaceRow>
        );
      })}
      <button className="sb-wide-btn" onClick={() => ops.runAction('net-manager')}>{t('내장 접속 관리…', 'Manage built-in connections…')}</button>
      <div className="sb-subhead">{t('WFX 마운트', 'WFX mounts')}</div>
      {wfx.length === 0 && <div className="sb-empty">{t('설치된 WFX 플러그인이 없습니다', 'No WFX plugins installed')}</div>}
      {wfx.map((p) => (
        <PlaceRow key={p.id} path={`${NETWORK}\\${p.name}`} title={p.path}>
          <span className="sb-glyph">🔌</span>
          <span className="sb-name">{p.name}</span>
        </PlaceRow>
      ))}
      <div className="sb-subhead">{t('네트워크 드라이브', 'Network drives')}</div>
      {networkDrives.length === 0 && <div className="sb-empty">{t('매핑된 네트워크 드라이브가 없습니다', 'No mapped network drives')}</div>}
      {networkDrives.map((d) => (
        <PlaceRow key={d.path} path={d.path} title={d.path}>
          <span className="sb-glyph">💽</span>
          <span className="sb-name">{d.name}</span>
        </PlaceRow>
      ))}
      <button className="sb-wide-btn" onClick={() => ops.runAction('wfx-manager')}>{t('WFX 접속 관리…', 'Manage WFX connections…')}</button>
    </div>
  );
}
