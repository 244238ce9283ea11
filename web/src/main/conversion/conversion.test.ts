import { beforeEach, describe, expect, it } from 'vitest';
import type { VideoOpts } from '../../api/records';
import { resetPageLang } from '../../i18n/lang';
import { CommandError } from '../../shell/commandError';
import { convertedName, initialVideoChoice, versionWord, videoOpts } from './conversion';
import { fileRow, found, setup } from './conversionStage';

beforeEach(() => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang: 'ko' }));
  resetPageLang();
});

describe('video options', () => {
  it('sends transparency and sound only where the target holds them', () => {
    const choice = { ...initialVideoChoice(), alpha: true, audio: true };
    const sent = (format: string): VideoOpts => videoOpts({ ...choice, format });
    expect([sent('mp4').alpha, sent('mp4').audio]).toEqual([false, true]);
    expect([sent('webm').alpha, sent('webm').audio]).toEqual([true, true]);
    expect([sent('gif').alpha, sent('gif').audio]).toEqual([false, false]);
    expect([sent('mov').alpha, sent('webp').audio]).toEqual([true, false]);
    expect(initialVideoChoice()).toMatchObject({ format: 'mp4', quality: 75, width: 0, fps: 0, alpha: false, audio: true, deleteOriginal: false });
  });

  it('names the outputs and the ffmpeg in use', () => {
    expect(convertedName('clip.mov', 'mp4')).toBe('clip.mp4');
    expect(convertedName('archive.tar.gz', 'gif')).toBe('archive.tar.gif');
    expect(convertedName('.hidden', 'webm')).toBe('.hidden.webm');
    expect(versionWord(found.version)).toBe('5.1.9-0+deb12u1');
    expect(versionWord('x'.repeat(50))).toBe('x'.repeat(40));
  });
});

describe('opening the dialog', () => {
  it('takes only video and sound files of the acted-on rows', () => {
    const rows = [fileRow('a.mp4'), fileRow('b.txt'), fileRow('c.flac')];
    const s = setup({}, rows, { selected: new Set(['a.mp4', 'b.txt', 'c.flac']) });
    s.flows.openVideo();
    expect(s.opened).toEqual([{ kind: 'video-convert', rows: [rows[0], rows[2]] }]);
  });

  it('refuses archives, virtual folders and a selection without videos', () => {
    const inArchive = setup({}, [], { archive: { plugin: 'zip', path: '/a.zip', all: [], inner: '' } });
    inArchive.flows.openVideo();
    expect(inArchive.toasts).toEqual([['아카이브 내부에서는 변환할 수 없습니다', 'error']]);
    const virtual = setup({}, [], { cwd: '::recent' });
    virtual.flows.openVideo();
    expect(virtual.toasts).toEqual([['가상 폴더에서는 영상 변환을 지원하지 않습니다', 'error']]);
    const none = setup({}, [fileRow('b.txt')]);
    none.flows.openVideo();
    expect(none.toasts).toEqual([['선택된 영상이 없습니다', 'info']]);
  });
});

describe('the video job', () => {
  it('reports all done, some failed, nothing converted and a cancel', async () => {
    const rows = [fileRow('a.mov'), fileRow('b.mov')];
    const answers: unknown[] = [
      { ok: 2, outputs: [], errors: [] },
      { ok: 1, outputs: [], errors: [{ name: 'b.mov', error: '[out] Conversion failed!' }] },
      { ok: 0, outputs: [], errors: [{ name: 'a.mov', error: 'x' }, { name: 'b.mov', error: 'y' }] },
    ];
    const calls: [string, string[], VideoOpts][] = [];
    const s = setup({
      convertVideos: async (id, sources, opts) => {
        calls.push([id, sources, opts]);
        const next = answers.shift();
        if (!next) throw new CommandError('변환이 취소되었습니다', 'CANCELLED');
        return next;
      },
    });
    const choice = { ...initialVideoChoice(), format: 'gif', alpha: true };
    for (let i = 0; i < 4; i++) await s.flows.convertVideos(rows, choice);
    expect(calls[0]).toEqual(['job-1', ['/v/a.mov', '/v/b.mov'], { ...videoOpts(choice), alpha: false, audio: false }]);
    expect(s.toasts).toEqual([
      ['2개 영상을 GIF(으)로 변환했습니다', 'ok'],
      ['1개 변환, 1개 실패: [out] Conversion failed!', 'info'],
      ['0개 변환, 2개 실패: x', 'error'],
      ['변환이 취소되었습니다', 'info'],
    ]);
    expect(s.chips().map((c) => c.status)).toEqual(['done', 'done', 'error', 'cancelled']);
    expect(s.chips()[0]).toMatchObject({ op: 'convert', label: '영상 변환 2개 → GIF' });
    expect(s.refreshed()).toBe(4);
  });
});

describe('conversion texts in English', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });

  it.each([
    ['one video', [fileRow('a.mov')], { ok: 1, outputs: [], errors: [] }, ['Converted 1 video to MP4', 'ok'], 'Convert 1 video → MP4'],
    ['two videos', [fileRow('a.mov'), fileRow('b.mov')], { ok: 2, outputs: [], errors: [] }, ['Converted 2 videos to MP4', 'ok'], 'Convert 2 videos → MP4'],
    ['a sound file to a video without sound', [fileRow('a.flac')],
      { ok: 0, outputs: [], errors: [{ name: 'a.flac', error: 'Output file #0 does not contain any stream' }] },
      ['0 converted, 1 failed: This file has no picture and this target keeps no sound, so there is nothing to write. '
        + 'Choose a sound format (MP3, M4A, WAV) or keep the sound (MP4, MKV, MOV, WebM)', 'error'], 'Convert 1 video → MP4'],
  ])('%s', async (_name, rows, answer, toast, label) => {
    const s = setup({ convertVideos: async () => answer });
    await s.flows.convertVideos(rows, initialVideoChoice());
    expect(s.toasts).toEqual([toast]);
    expect(s.chips()[0]).toMatchObject({ label });
  });
});

describe('ffmpeg', () => {
  it('keeps the status of the setting, the download and the removal; a failed query keeps the last one', async () => {
    const statuses: unknown[] = [found];
    const s = setup({
      ffmpegSetPath: async (path) => {
        if (path !== '/opt/ffmpeg') throw 'nope';
        return statuses.shift();
      },
      ffmpegDownload: async () => ({ ...found, managed: true }),
      ffmpegRemove: async () => ({ ...found, found: false }),
    });
    expect(s.flows.ffmpeg.snapshot().status).toBeNull();
    await s.flows.syncFfmpegPath('  /opt/ffmpeg ');
    expect(s.flows.ffmpeg.snapshot().status).toEqual(found);
    await s.flows.syncFfmpegPath('/broken');
    expect(s.flows.ffmpeg.snapshot().status).toEqual(found);
    let seen = 0;
    const stop = s.flows.ffmpeg.subscribe(() => void seen++);
    const download = s.flows.downloadFfmpeg();
    expect(s.flows.ffmpeg.snapshot().downloading).toBe(true);
    await s.flows.downloadFfmpeg();  // ignored while one runs
    await download;
    stop();
    expect(seen).toBe(3);  // downloading, the new status, done
    expect(s.flows.ffmpeg.snapshot()).toEqual({ status: { ...found, managed: true }, downloading: false });
    expect(s.chips().map((c) => [c.op, c.label, c.status])).toEqual([['ffmpeg', 'ffmpeg 내려받기', 'done']]);
    await s.flows.removeFfmpeg();
    expect(s.flows.ffmpeg.snapshot().status?.found).toBe(false);
    expect(s.toasts).toEqual([
      ['ffmpeg를 받았습니다 — 이제 변환할 수 있습니다', 'ok'],
      ['받아 둔 ffmpeg를 지웠습니다', 'ok'],
    ]);
  });

  it('a cancelled download says so, another failure shows its text', async () => {
    const failures = [new CommandError('내려받기가 취소되었습니다', 'CANCELLED'), new CommandError('내려받기 실패: 404')];
    const s = setup({ ffmpegDownload: async () => Promise.reject(failures.shift()) });
    await s.flows.downloadFfmpeg();
    await s.flows.downloadFfmpeg();
    expect(s.toasts).toEqual([['내려받기를 취소했습니다', 'info'], ['내려받기 실패: 404', 'error']]);
    expect(s.flows.ffmpeg.snapshot().downloading).toBe(false);
  });
});
