// The forms of the connection and smart-folder managers: defaults, the
// protocol switch, validation in the order the user reads the fields, and
// the records that are stored.
import { t } from '../../../i18n/lang';
import type { StoredConnection } from '../../../settings/stored';

export interface ConnectionForm extends StoredConnection {
  /** Typed here, never stored in the list: it goes to the keyring. */
  password: string;
  /** An edit of a saved connection (an empty password keeps the stored one). */
  existing?: boolean;
}

export const defaultPort = (protocol: 'sftp' | 'ftp') => (protocol === 'ftp' ? 21 : 22);

export function newConnectionForm(id: string): ConnectionForm {
  return { id, name: '', protocol: 'sftp', host: '', port: 22, username: '', authType: 'password', keyPath: '', remoteRoot: '', password: '' };
}

/** A new protocol: the port follows when it held the old default; FTP has no key authentication. */
export function formWithProtocol(f: ConnectionForm, protocol: 'sftp' | 'ftp'): ConnectionForm {
  const port = f.port === defaultPort(f.protocol) ? defaultPort(protocol) : f.port;
  const authType = protocol === 'ftp' && f.authType === 'key' ? 'password' : f.authType;
  return { ...f, protocol, port, authType };
}

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The first problem of the form, or null. */
export function validateConnection(f: ConnectionForm, list: readonly StoredConnection[]): string | null {
  if (f.name.trim() === '') return t('이름을 입력하세요', 'Enter a name');
  if (list.some((c) => c.id !== f.id && sameName(c.name, f.name))) return t('같은 이름의 접속이 이미 있습니다', 'A connection with this name already exists');
  if (f.host.trim() === '') return t('호스트를 입력하세요', 'Enter a host');
  if (f.authType === 'key' && f.keyPath.trim() === '') return t('개인키 경로를 지정하세요', 'Specify a private key path');
  return null;
}

/** What the list keeps: trimmed texts, the key path only for key authentication, no password. */
export function savedRecord(f: ConnectionForm): StoredConnection {
  return {
    id: f.id, name: f.name.trim(), protocol: f.protocol, host: f.host.trim(), port: f.port, username: f.username.trim(),
    authType: f.authType, keyPath: f.authType === 'key' ? f.keyPath.trim() : '', remoteRoot: f.remoteRoot.trim(),
  };
}

export interface SmartFolder {
  id: string;
  name: string;
  query: string;
}

/** The first problem of a smart folder, or null. */
export function validateSmartFolder(f: SmartFolder, list: readonly SmartFolder[]): string | null {
  if (f.name.trim() === '') return t('이름을 입력하세요', 'Enter a name');
  if (f.name.includes('\\')) return t('이름에 \\ 는 쓸 수 없습니다', 'Name cannot contain \\');
  if (list.some((s) => s.id !== f.id && sameName(s.name, f.name))) return t('같은 이름의 스마트 폴더가 이미 있습니다', 'A smart folder with this name already exists');
  if (f.query.trim() === '') return t('검색 질의를 입력하세요', 'Enter a search query');
  return null;
}
