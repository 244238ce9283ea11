// Video conversion from the page against the real back end: the dialog opened
// from a row's menu converts a generated clip with Debian's ffmpeg; without
// an ffmpeg the dialog offers the download, which a stand-in server answers.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { type Server, createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { row, stage, toast, useStages } from './stage';

useStages(['convert_videos', 'ffmpeg_status', 'ffmpeg_download']);

const haveFfmpeg = () => {
  try {
    execFileSync('ffmpeg', ['-version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

/** A two-second clip with sound, made by ffmpeg itself. */
function makeClip(path: string) {
  execFileSync('ffmpeg', ['-y', '-nostdin', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=10:duration=2',
    '-f', 'lavfi', '-i', 'sine=duration=2', '-c:v', 'mpeg4', '-c:a', 'aac', '-shortest', path]);
}

/** A ZIP archive holding a stand-in ffmpeg that only tells its version. */
function standInArchive(): Buffer {
  const dir = mkdtempSync(join(tmpdir(), 'bm-ffzip-'));
  const zip = join(dir, 'ffmpeg.zip');
  const script = 'import sys, zipfile\n'
    + 'with zipfile.ZipFile(sys.argv[1], "w") as z:\n'
    + '    z.writestr("build/bin/ffmpeg", "#!/bin/sh\\necho \'ffmpeg version 9.9-stand-in\'\\n")\n';
  execFileSync('python3', ['-c', script, zip]);
  return readFileSync(zip);
}

async function serve(body: Buffer): Promise<{ server: Server; base: string }> {
  const server = createServer((req, res) => {
    if (req.url === '/ffmpeg/builds/ffmpeg-release-essentials.zip') {
      res.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': body.length });
      res.end(body);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { server, base: `http://127.0.0.1:${port}` };
}

describe('video conversion', () => {
  it('converts a clip chosen from its menu and shows the ffmpeg in use', async ({ skip }) => {
    if (!haveFfmpeg()) skip();
    const s = await stage(skip, ['convert_videos'], {}, {}, { before: (left) => makeClip(join(left, 'clip.avi')) });
    await row(s.page, 0, 'clip').click({ button: 'right' });
    await s.page.click('.ctx-item:has-text("영상 포맷 변환…")');
    const sheet = s.page.locator('.conv-sheet');
    await expect.poll(() => sheet.locator('h3').textContent()).toBe('영상 포맷 변환 — 1개');
    await expect.poll(() => sheet.locator('.conv-ffmpeg.found').textContent()).toMatch(/^ffmpeg \S+/);
    expect(await sheet.locator('.conv-preview').textContent()).toBe('clip.avi → clip.mp4');
    await sheet.locator('select').first().selectOption('webm');
    expect(await sheet.locator('.conv-preview').textContent()).toBe('clip.avi → clip.webm');
    await sheet.locator('button.primary:has-text("변환")').click();
    await toast(s.page, '1개 영상을 WEBM(으)로 변환했습니다').waitFor({ timeout: 60_000 });
    expect(existsSync(join(s.left, 'clip.webm'))).toBe(true);
    await expect.poll(() => row(s.page, 0, 'clip').count()).toBe(2);
  });

  it('without ffmpeg the dialog downloads one from the configured server', async ({ skip }) => {
    const archive = standInArchive();
    const { server, base } = await serve(archive);
    const empty = mkdtempSync(join(tmpdir(), 'bm-nopath-'));
    mkdirSync(join(empty, 'bin'));
    writeFileSync(join(empty, 'bin', 'keep'), '');
    try {
      const s = await stage(skip, ['ffmpeg_download'], { 'movie.mkv': 'not really a movie' }, {}, {
        env: {
          PATH: join(empty, 'bin'),
          BM_FFMPEG_DOWNLOAD_BASE: base,
          BM_FFMPEG_SHA256: createHash('sha256').update(archive).digest('hex'),
        },
      });
      await row(s.page, 0, 'movie').click({ button: 'right' });
      await s.page.click('.ctx-item:has-text("영상 포맷 변환…")');
      const sheet = s.page.locator('.conv-sheet');
      await sheet.locator('.conv-ffmpeg.missing strong:has-text("ffmpeg가 필요합니다")').waitFor();
      expect(await sheet.locator('button.primary:has-text("변환")').isDisabled()).toBe(true);
      await sheet.locator('button:has-text("ffmpeg 받기 (약 106MB)")').click();
      await toast(s.page, 'ffmpeg를 받았습니다 — 이제 변환할 수 있습니다').waitFor();
      await expect.poll(() => sheet.locator('.conv-ffmpeg.found').textContent()).toContain('ffmpeg 9.9-stand-in');
      expect(await sheet.locator('button.primary:has-text("변환")').isDisabled()).toBe(false);
      await sheet.locator('.conv-ffmpeg button:has-text("지우기")').click();
      await toast(s.page, '받아 둔 ffmpeg를 지웠습니다').waitFor();
      await sheet.locator('.conv-ffmpeg.missing').waitFor();
    } finally {
      server.close();
    }
  });
});
