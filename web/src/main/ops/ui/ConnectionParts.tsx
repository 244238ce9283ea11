// The two faces of the connection manager: the form that adds or edits a
// connection, and the list of saved connections.
import { t } from '../../../i18n/lang';
import type { StoredConnection } from '../../../settings/stored';
import { type ConnectionForm, defaultPort, formWithProtocol } from '../flows/connections';

export interface FormProps {
  form: ConnectionForm;
  setForm(form: ConnectionForm): void;
  testing: boolean;
  test(): Promise<void>;
  save(): Promise<void>;
  cancel(): void;
  browseKey(): Promise<void>;
}

export function ConnectionFormView(p: FormProps) {
  const { form, setForm } = p;
  const set = (patch: Partial<ConnectionForm>) => setForm({ ...form, ...patch });
  return (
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
          <button type="button" onClick={() => void p.browseKey()}>{t('찾기…', 'Browse…')}</button>
        </label>
      )}
      <label>{t('기준 폴더', 'Remote root')}
        <input name="remoteRoot" value={form.remoteRoot} placeholder={t('(비우면 홈 디렉터리)', '(blank = home directory)')} onChange={(e) => set({ remoteRoot: e.target.value })} />
      </label>
      <div className="dialog-buttons">
        <button data-act="test" disabled={p.testing} onClick={() => void p.test()}>{p.testing ? t('테스트 중…', 'Testing…') : t('연결 테스트', 'Test connection')}</button>
        <button data-act="save" className="primary" disabled={p.testing} onClick={() => void p.save()}>{t('저장', 'Save')}</button>
        <button onClick={p.cancel}>{t('취소', 'Cancel')}</button>
      </div>
    </div>
  );
}

export interface ListProps {
  list: StoredConnection[];
  open(c: StoredConnection): void;
  edit(c: StoredConnection): void;
  remove(c: StoredConnection): void;
  add(): void;
  close(): void;
}

export function ConnectionList(p: ListProps) {
  return (
    <>
      <ul className="manager-list">
        {p.list.length === 0 && <li className="empty">{t('저장된 접속이 없습니다', 'No saved connections')}</li>}
        {p.list.map((c) => {
          const where = `${c.username ? `${c.username}@` : ''}${c.host}:${c.port}`;
          return (
            <li key={c.id} data-conn={c.name}>
              <span className="badge">{c.protocol.toUpperCase()}</span>
              <span className="name">{c.name}</span>
              <small title={where}>{where}</small>
              <button data-act="open" onClick={() => p.open(c)}>{t('열기', 'Open')}</button>
              <button data-act="edit" onClick={() => p.edit(c)}>{t('편집', 'Edit')}</button>
              <button data-act="remove" onClick={() => p.remove(c)}>{t('삭제', 'Remove')}</button>
            </li>
          );
        })}
      </ul>
      <div className="dialog-buttons">
        <button data-act="new" className="primary" onClick={() => p.add()}>{t('+ 새 접속', '+ New connection')}</button>
        <button onClick={p.close}>{t('닫기', 'Close')}</button>
      </div>
    </>
  );
}
