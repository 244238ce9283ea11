// The built-in connection manager (SFTP and FTP): the saved connections, the
// form that adds or edits one, a connection test, and opening one in the panel.
import { useCallback, useRef, useState } from 'react';
import { api } from '../../../../api/api';
import { dialogs } from '../../../../api/desktop';
import { newConnectionId } from '../../../../api/ids';
import { t } from '../../../../i18n/lang';
import { type StoredConnection, readNetConnections } from '../../../../settings/stored';
import { NETWORK } from '../../../path/pathKinds';
import { useWindow } from '../../../services/context';
import { errorText } from '../../../services/toasts';
import { netConfig } from '../../../places/remote';
import { type ConnectionForm, defaultPort, formWithProtocol, newConnectionForm, savedRecord, validateConnection } from '../../flows/connections';
import { useLayeredDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import { ManagerFrame } from '../../ui/ManagerFrame';

export default function NetManagerOverlay({ close }: OverlayProps<'net-manager'>) {
  const { ops, win } = useWindow();
  const [list, setList] = useState<StoredConnection[]>(readNetConnections);
  const [form, setForm] = useState<ConnectionForm | null>(null);
  const [testing, setTesting] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const closeForm = useCallback(() => setForm(null), []);
  useLayeredDismiss(box, close, form ? closeForm : null);
  const toast = ops.showToast;

  const save = (next: StoredConnection[]) => {
    setList(next);
    ops.remote.saveConnections(next);
  };

  /** Validates, registers and stores the password; the record on success, null after a toast. */
  async function register(f: ConnectionForm): Promise<StoredConnection | null> {
    const problem = validateConnection(f, list);
    if (problem) {
      toast(problem, 'error');
      return null;
    }
    const record = savedRecord(f);
    try {
      await api.netRegister(netConfig(record));
      if (record.authType === 'password' && f.password !== '') await api.netSavePassword(record.id, f.password);
    } catch (e) {
      toast(errorText(e), 'error');
      return null;
    }
    return record;
  }

  async function onSave() {
    if (!form) return;
    const record = await register(form);
    if (!record) return;
    const at = list.findIndex((c) => c.id === record.id);
    save(at >= 0 ? list.map((c) => (c.id === record.id ? record : c)) : [...list, record]);
    setForm(null);
    toast(t('저장했습니다: {name}', 'Saved: {name}', { name: record.name }), 'ok');
  }

  async function onTest() {
    if (!form) return;
    setTesting(true);
    try {
      const record = await register(form);
      if (!record) return;
      await api.netTest(record.id);
      toast(t('연결 성공', 'Connection succeeded'), 'ok');
    } catch (e) {
      toast(t('연결 실패: {err}', 'Connection failed: {err}', { err: errorText(e) }), 'error');
    } finally {
      setTesting(false);
    }
  }

  function remove(c: StoredConnection) {
    api.netDisconnect(c.id).catch(() => undefined);
    api.netDeletePassword(c.id).catch(() => undefined);
    save(list.filter((x) => x.id !== c.id));
    toast(t('삭제했습니다: {name}', 'Removed: {name}', { name: c.name }), 'ok');
  }

  function open(c: StoredConnection) {
    close();
    win.ctl.navigate(win.active.get(), `${NETWORK}\\${c.name}`);
  }

  async function browseKey() {
    try {
      const path = await dialogs.open({ title: t('개인키 파일 선택', 'Select private key file') });
      if (typeof path === 'string' && path && form) setForm({ ...form, keyPath: path });
    } catch (e) {
      toast(errorText(e), 'error');
    }
  }

  const set = (patch: Partial<ConnectionForm>) => form && setForm({ ...form, ...patch });

  return (
    <ManagerFrame
      box={box}
      className="net-manager"
      title={<>🌐 {t('내장 접속 (SFTP·FTP)', 'Built-in connections (SFTP·FTP)')}</>}
      note={t(
        'SFTP·FTP 서버를 플러그인 없이 패널에 마운트합니다. 비밀번호는 시스템 키링에 보관되고, SFTP는 SSH 키 인증도 지원합니다.',
        'Mounts SFTP and FTP servers into a panel without plugins. Passwords are kept in the system keyring; SFTP also supports SSH key authentication.',
      )}
    >
      {form ? (
        <div className="manager-form">
          <label>{t('이름', 'Name')}<input name="name" value={form.name} placeholder={t('내 서버', 'My server')} onChange={(e) => set({ name: e.target.value })} /></label>
          <label>{t('프로토콜', 'Protocol')}
            <select name="protocol" value={form.protocol} onChange={(e) => setForm(formWithProtocol(form, e.target.value === 'ftp' ? 'ftp' : 'sftp'))}>
              <option value="sftp">SFTP (SSH)</option>
              <option value="ftp">FTP</option>
            </select>
          </label>
          <label>{t('포트', 'Port')}
            <input name="port" type="number" value={form.port} onChange={(e) => {
              const n = Number(e.target.value);
              set({ port: Number.isInteger(n) && n > 0 && n < 65536 ? n : defaultPort(form.protocol) });
            }} />
          </label>
          <label>{t('호스트', 'Host')}<input name="host" value={form.host} placeholder="example.com" onChange={(e) => set({ host: e.target.value })} /></label>
          <label>{t('사용자 이름', 'Username')}
            <input name="username" value={form.username} placeholder="user" disabled={form.authType === 'anonymous'} onChange={(e) => set({ username: e.target.value })} />
          </label>
          <label>{t('인증', 'Auth')}
            <select name="authType" value={form.authType} onChange={(e) => set({ authType: e.target.value as ConnectionForm['authType'] })}>
              <option value="password">{t('비밀번호', 'Password')}</option>
              {form.protocol === 'sftp' && <option value="key">{t('SSH 키', 'SSH key')}</option>}
              <option value="anonymous">{t('익명', 'Anonymous')}</option>
            </select>
          </label>
          {form.authType === 'password' && (
            <label>{t('비밀번호', 'Password')}
              <input name="password" type="password" value={form.password}
                placeholder={form.existing ? t('(변경하지 않으면 비워 두세요)', '(leave blank to keep)') : ''}
                onChange={(e) => set({ password: e.target.value })} />
            </label>
          )}
          {form.authType === 'key' && (
            <label>{t('개인키 파일', 'Private key')}
              <input name="keyPath" value={form.keyPath} onChange={(e) => set({ keyPath: e.target.value })} />
              <button type="button" onClick={() => void browseKey()}>{t('찾기…', 'Browse…')}</button>
            </label>
          )}
          <label>{t('기준 폴더', 'Remote root')}
            <input name="remoteRoot" value={form.remoteRoot} placeholder={t('(비우면 홈 디렉터리)', '(blank = home directory)')} onChange={(e) => set({ remoteRoot: e.target.value })} />
          </label>
          <div className="dialog-buttons">
            <button data-act="test" disabled={testing} onClick={() => void onTest()}>{testing ? t('테스트 중…', 'Testing…') : t('연결 테스트', 'Test connection')}</button>
            <button data-act="save" className="primary" disabled={testing} onClick={() => void onSave()}>{t('저장', 'Save')}</button>
            <button onClick={closeForm}>{t('취소', 'Cancel')}</button>
          </div>
        </div>
      ) : (
        <>
          <ul className="manager-list">
            {list.length === 0 && <li className="empty">{t('저장된 접속이 없습니다', 'No saved connections')}</li>}
            {list.map((c) => {
              const where = `${c.username ? `${c.username}@` : ''}${c.host}:${c.port}`;
              return (
                <li key={c.id} data-conn={c.name}>
                  <span className="badge">{c.protocol.toUpperCase()}</span>
                  <span className="name">{c.name}</span>
                  <small title={where}>{where}</small>
                  <button data-act="open" onClick={() => open(c)}>{t('열기', 'Open')}</button>
                  <button data-act="edit" onClick={() => setForm({ ...c, password: '', existing: true })}>{t('편집', 'Edit')}</button>
                  <button data-act="remove" onClick={() => remove(c)}>{t('삭제', 'Remove')}</button>
                </li>
              );
            })}
          </ul>
          <div className="dialog-buttons">
            <button data-act="new" className="primary" onClick={() => setForm(newConnectionForm(newConnectionId()))}>{t('+ 새 접속', '+ New connection')}</button>
            <button onClick={close}>{t('닫기', 'Close')}</button>
          </div>
        </>
      )}
    </ManagerFrame>
  );
}
