// The file-system plug-in manager: the mounts of the enabled WFX plug-ins
// (open, the plug-in's own settings, disconnect) and their saved passwords.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../../api/api';
import type { ExecuteAnswer } from '../../../../api/remote';
import { remoteApi } from '../../../../api/remote';
import { t } from '../../../../i18n/lang';
import { NETWORK } from '../../../path/pathKinds';
import { useWindow } from '../../../services/context';
import { errorText } from '../../../services/toasts';
import { useDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import { ManagerFrame } from '../../ui/ManagerFrame';

interface Credential {
  target: string;
  plugin: string;
  connection: string;
}

export default function WfxManagerOverlay({ close }: OverlayProps<'wfx-manager'>) {
  const { ops, win } = useWindow();
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, close);
  const mounts = win.ctl.plugins().filter((p) => p.kind === 'wfx' && p.enabled !== false);
  const [creds, setCreds] = useState<Credential[]>([]);
  const toast = ops.showToast;
  const loadCreds = () => api.wfxCredsList().then((c) => setCreds(Array.isArray(c) ? (c as Credential[]) : []), () => setCreds([]));
  useEffect(() => void loadCreds(), []);

  const open = (name: string) => {
    close();
    win.ctl.navigate(win.active.get(), `${NETWORK}\\${name}`);
  };
  const settings = async (path: string) => {
    try {
      const r = (await remoteApi.wfxExecute(path, '\\', 'properties')) as ExecuteAnswer;
      if (String(r?.kind ?? '').startsWith('error')) toast(t('이 플러그인은 접속 설정 창을 제공하지 않습니다', 'This plugin does not provide a settings dialog'), 'info');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  const disconnect = async (path: string, name: string) => {
    try {
      const done = await remoteApi.wfxDisconnect(path, '\\');
      if (done === true) toast(t('연결을 끊었습니다: {name}', 'Disconnected: {name}', { name }), 'ok');
      else toast(t('끊을 연결이 없거나 플러그인이 지원하지 않습니다', 'Nothing to disconnect, or not supported by the plugin'), 'info');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  const removeCred = async (c: Credential) => {
    try {
      await api.wfxCredsDelete(c.target);
      toast(t('자격 증명 삭제: {conn}', 'Credential removed: {conn}', { conn: c.connection || '—' }), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    }
    void loadCreds();
  };

  return (
    <ManagerFrame
      box={box}
      className="wfx-manager"
      title={<>🌐 {t('네트워크 접속 (WFX)', 'Network connections (WFX)')}</>}
      note={t(
        '파일시스템 플러그인은 원격 파일시스템을 패널에 마운트합니다. 접속은 플러그인 폴더 안(대개 최상위의 빠른 접속 항목)에서 추가하고 관리하며, 비밀번호는 시스템 키링에 보관됩니다.',
        "File system plugins mount remote file systems into a panel. Connections are added and managed inside the plugin's folder, usually through a quick-connect item at its root; passwords are kept in the system keyring.",
      )}
    >
      <h4>{t('마운트', 'Mounts')}</h4>
      {mounts.length === 0 ? (
        <div className="empty">
          <p>{t('설치된 WFX 플러그인이 없습니다', 'No WFX plugins installed')}</p>
          <p className="note">{t('플러그인 디렉토리에서 SFTP·WebDAV 등 파일시스템 플러그인(.wfx64)을 설치하세요.', 'Install a file system plugin (.wfx64) such as SFTP or WebDAV from the plugin directory.')}</p>
          <button onClick={() => (close(), ops.runAction('plugin-directory'))}>{t('플러그인 디렉토리 열기 →', 'Open plugin directory →')}</button>
        </div>
      ) : (
        <ul className="manager-list">
          {mounts.map((p) => (
            <li key={p.id}>
              <span className="badge">WFX</span>
              <span className="name" title={p.path}>{p.name}</span>
              <button onClick={() => open(p.name)}>{t('열기', 'Open')}</button>
              <button title={t('플러그인의 접속/설정 대화상자 (지원 시)', "Plugin's connection/settings dialog (if supported)")} onClick={() => void settings(p.path)}>
                {t('접속 설정', 'Settings')}
              </button>
              <button onClick={() => void disconnect(p.path, p.name)}>{t('연결 끊기', 'Disconnect')}</button>
            </li>
          ))}
        </ul>
      )}
      <h4>{t('저장된 비밀번호', 'Saved passwords')}</h4>
      <ul className="manager-list">
        {creds.length === 0 && <li className="empty">{t('저장된 WFX 비밀번호가 없습니다', 'No saved WFX passwords')}</li>}
        {creds.map((c) => (
          <li key={c.target} title={c.target}>
            🔑 {c.plugin} › {c.connection || '—'}
            <button onClick={() => void removeCred(c)}>{t('삭제', 'Remove')}</button>
          </li>
        ))}
      </ul>
      <div className="dialog-buttons">
        <button onClick={close}>{t('닫기', 'Close')}</button>
      </div>
    </ManagerFrame>
  );
}
