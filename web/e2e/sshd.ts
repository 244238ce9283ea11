// The SFTP suite's sshd for browser tests: its own config and test accounts on
// 127.0.0.1, run until the test closes its standard input.
import { type ChildProcess, spawn } from 'node:child_process';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll } from 'vitest';

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');

export interface Sshd {
  port: number;
  user: string;
  /** The private key the user logs in with. */
  key: string;
  /** The user's start folder on the server. */
  home: string;
}

/** Starts sshd; each name in `files` becomes a small file in the user's start folder. */
export function startSshd(files: string[]): Promise<{ child: ChildProcess; sshd: Sshd }> {
  const child = spawn(join(buildDir, 'tests', 'net', 'sshd_for_browser_tests'), files, { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((done, fail) => {
    let out = '';
    child.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const m = /^BM_SSHD (\d+) (\S+) (\S+) (\S+)/m.exec(out);
      if (m) done({ child, sshd: { port: Number(m[1]), user: m[2], key: m[3], home: m[4] } });
    });
    child.once('exit', (code) => fail(new Error(`sshd fixture ended (${code}) before it listened`)));
  });
}

/** One sshd for the tests of a file: started before them, ended after; answers its description once started. */
export function useSshd(files: string[] = []): () => Sshd {
  let server: { child: ChildProcess; sshd: Sshd } | null = null;
  beforeAll(async () => {
    server = await startSshd(files);
  });
  afterAll(() => {
    server?.child.stdin?.end();
  });
  return () => server!.sshd;
}
