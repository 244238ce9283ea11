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
import { type ConnectionForm, newConnectionForm, savedRecord, validateConnection } from '../../flows/connections';
import { ConnectionFormView, ConnectionList } from '../../ui/ConnectionParts';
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
        <ConnectionFormView form={form} setForm={setForm} testing={testing} test={onTest} save={onSave} cancel={closeForm} browseKey={browseKey} />
      ) : (
        <ConnectionList list={list} open={open} remove={remove} close={close}
          edit={(c) => setForm({ ...c, password: '', existing: true })} add={() => setForm(newConnectionForm(newConnectionId()))} />
      )}
    </ManagerFrame>
  );
}
