// A real Secret Service for browser tests: a private session bus with
// gnome-keyring on it, its login keyring made and unlocked in a fresh home.
// Back ends started with `env` keep their secrets there across restarts.
import { type ChildProcess, execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export interface Keyring {
  env: Record<string, string>;
  stop(): Promise<void>;
}

const READY_TIMEOUT_MS = 20_000;

function firstLine(child: ChildProcess): Promise<string> {
  return new Promise((done, fail) => {
    let out = '';
    child.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const nl = out.indexOf('\n');
      if (nl >= 0) done(out.slice(0, nl).trim());
    });
    child.once('exit', (code) => fail(new Error(`dbus-daemon ended (${code})`)));
  });
}

function loginLocked(bus: string): Promise<boolean | null> {
  const args = [`--bus=${bus}`, '--print-reply', '--dest=org.freedesktop.secrets', '/org/freedesktop/secrets/collection/login',
    'org.freedesktop.DBus.Properties.Get', 'string:org.freedesktop.Secret.Collection', 'string:Locked'];
  return new Promise((done) => {
    execFile('/usr/bin/dbus-send', args, { timeout: 5_000 }, (err, stdout) => {
      if (err) return done(null);
      done(/boolean true/.test(stdout) ? true : /boolean false/.test(stdout) ? false : null);
    });
  });
}

function stopChild(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once('exit', () => done());
    child.kill('SIGTERM');
  });
}

export async function startKeyring(): Promise<Keyring> {
  const home = mkdtempSync(join(tmpdir(), 'bm-keyring-'));
  const run = join(home, 'run');
  mkdirSync(run, { mode: 0o700 });
  // A bus without service files: with the standard ones, a first request to
  // the Secret Service made before our daemon owns its name would start
  // another gnome-keyring-daemon (the system's, with the real home and no
  // unlock), which may take the name and keep the login keyring locked.
  const config = join(home, 'bus.conf');
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${run}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  const bus = spawn('/usr/bin/dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const children: ChildProcess[] = [bus];
  const stop = async () => {
    for (const c of children.reverse()) await stopChild(c);
    rmSync(home, { recursive: true, force: true });
  };
  try {
    const address = await firstLine(bus);
    const daemon = spawn('/usr/bin/gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: { ...process.env, HOME: home, XDG_RUNTIME_DIR: run, DBUS_SESSION_BUS_ADDRESS: address },
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    children.push(daemon);
    daemon.stdin!.end('unlock-pw');
    const until = Date.now() + READY_TIMEOUT_MS;
    while ((await loginLocked(address)) !== false) {
      if (Date.now() > until) throw new Error('the keyring did not unlock in time');
      await new Promise((r) => setTimeout(r, 100));
    }
    return { env: { DBUS_SESSION_BUS_ADDRESS: address }, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}
