import { describe, expect, it } from 'vitest';
import { type ConnectionForm, formWithProtocol, newConnectionForm, savedRecord, validateConnection, validateSmartFolder } from './connections';

const form = (over: Partial<ConnectionForm> = {}): ConnectionForm => ({ ...newConnectionForm('c1'), name: 'box', host: 'h', ...over });

describe('connection form', () => {
  it.each([
    [22, 'ftp', 21, 'password'],
    [2222, 'ftp', 2222, 'password'],
    [21, 'sftp', 22, 'key'],
  ] as const)('port %i switched to %s becomes %i', (port, protocol, want, auth) => {
    const from = form({ port, protocol: protocol === 'ftp' ? 'sftp' : 'ftp', authType: 'key' });
    const next = formWithProtocol(from, protocol);
    expect([next.port, next.authType]).toEqual([want, auth]);
  });

  it.each([
    [{ name: ' ' }, 'Enter a name'],
    [{ name: ' OTHER ' }, 'A connection with this name already exists'],
    [{ host: '' }, 'Enter a host'],
    [{ authType: 'key' as const, keyPath: ' ' }, 'Specify a private key path'],
    [{ id: 'c0' }, null],
  ])('%j → %s', (over, want) => {
    expect(validateConnection(form(over), [{ ...form(), id: 'c0', name: 'Other' }])).toBe(want);
  });

  it('stores trimmed texts, the key path only for keys, never the password', () => {
    const r = savedRecord(form({ name: ' a ', host: ' h ', username: ' u ', keyPath: '/k', remoteRoot: ' /r ', password: 'secret' }));
    expect(r).toEqual({ id: 'c1', name: 'a', protocol: 'sftp', host: 'h', port: 22, username: 'u', authType: 'password', keyPath: '', remoteRoot: '/r' });
  });
});

it.each([
  [{ name: 'a\\b', query: 'q' }, 'Name cannot contain \\'],
  [{ name: 'PDF', query: 'q' }, 'A smart folder with this name already exists'],
  [{ name: 'new', query: ' ' }, 'Enter a search query'],
  [{ name: 'new', query: 'ext:pdf' }, null],
])('smart folder %j → %s', (over, want) => {
  expect(validateSmartFolder({ id: 's1', ...over }, [{ id: 's0', name: 'pdf', query: 'x' }])).toBe(want);
});
