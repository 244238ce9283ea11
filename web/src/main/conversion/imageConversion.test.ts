import { beforeEach, describe, expect, it } from 'vitest';
import type { Resize } from '../../api/records';
import type { PurBoard } from '../../board/purTypes';
import { resetPageLang } from '../../i18n/lang';
import { CommandError } from '../../shell/commandError';
import {
  type ImageChoice, canConvert, initialImageChoice, pictureOutputName, resizeOf, showsQuality, keepsFrames, toggleIconSize,
} from './imageChoice';
import { fileRow, setup } from './conversionStage';

beforeEach(() => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang: 'ko' }));
  resetPageLang();
});

const choice = (patch: Partial<ImageChoice> = {}): ImageChoice => ({ ...initialImageChoice(), ...patch });
const png = [fileRow('a.png')];
const avif = [fileRow('still.avif')];

describe('the picture choices', () => {
  it('starts as the dialog shows it and keeps icon sizes ascending', () => {
    expect(initialImageChoice()).toEqual({
      format: 'png', icoSizes: [16, 32, 48, 256], quality: 90, deleteOriginal: false, purMode: 'extract',
      resizeMode: 'none', percent: '50', maxSide: '1920',
    });
    expect(toggleIconSize([16, 256], 64, true)).toEqual([16, 64, 256]);
    expect(toggleIconSize([16, 64, 256], 16, false)).toEqual([64, 256]);
  });

  it('enables Convert only with sizes, a valid size field and ffmpeg where it is needed', () => {
    const cases: [Partial<ImageChoice>, typeof png, boolean, boolean][] = [
      [{}, png, false, true],
      [{ format: 'ico', icoSizes: [] }, png, true, false],
      [{ format: 'ico', resizeMode: 'percent', percent: '' }, png, true, true],
      [{ resizeMode: 'percent', percent: '' }, png, true, false],
      [{ resizeMode: 'percent', percent: '400.4' }, png, true, true],
      [{ resizeMode: 'percent', percent: '401' }, png, true, false],
      [{ resizeMode: 'max', maxSide: '0' }, png, true, false],
      [{ resizeMode: 'max', maxSide: '5000' }, png, true, true],
      [{ format: 'webp' }, png, false, true],
      [{ format: 'webp' }, avif, false, false],
      [{ format: 'avif' }, png, false, false],
      [{ format: 'webm' }, png, true, true],
    ];
    for (const [patch, rows, ffmpeg, enabled] of cases) {
      expect([patch, ffmpeg, canConvert(choice(patch), rows, ffmpeg)]).toEqual([patch, ffmpeg, enabled]);
    }
  });

  it('sends whole sizes, and none for icons or the original size', () => {
    const cases: [Partial<ImageChoice>, Resize][] = [
      [{}, { mode: 'none' }],
      [{ resizeMode: 'percent', percent: '33.6' }, { mode: 'percent', value: 34 }],
      [{ resizeMode: 'max', maxSide: '1024' }, { mode: 'max', value: 1024 }],
      [{ format: 'ico', resizeMode: 'max', maxSide: '1024' }, { mode: 'none' }],
    ];
    for (const [patch, sent] of cases) expect(resizeOf(choice(patch))).toEqual(sent);
  });

  it('shows quality and the frames hint where they apply', () => {
    expect(['png', 'jpeg', 'webp', 'avif', 'webm'].map((f) => showsQuality(f, png))).toEqual([false, true, false, true, true]);
    expect(showsQuality('webp', avif)).toBe(true);
    expect([keepsFrames('gif', png), keepsFrames('gif', avif), keepsFrames('webm', png), keepsFrames('png', avif)])
      .toEqual([false, true, true, false]);
  });

  it('previews new names; an extracted board names its folder', () => {
    const c = { format: 'jpeg', purMode: 'extract' } as const;
    expect(pictureOutputName(fileRow('photo.PNG'), c)).toBe('photo.jpg');
    expect(pictureOutputName(fileRow('mood.pur'), c)).toBe('mood/ (JPG)');
    expect(pictureOutputName(fileRow('mood.pur'), { format: 'png', purMode: 'flat' })).toBe('mood.png');
  });
});

describe('opening the picture dialog', () => {
  it('takes the pictures, paint files and boards of the acted-on rows', () => {
    const rows = [fileRow('a.png'), fileRow('b.txt'), fileRow('c.clip'), fileRow('d.pur'), fileRow('e.SVG')];
    const s = setup({}, rows, { selected: new Set(rows.map((r) => r.name)) });
    s.flows.openImage();
    expect(s.opened).toEqual([{ kind: 'image-convert', rows: [rows[0], rows[2], rows[3], rows[4]] }]);
  });

  it('refuses archives, virtual folders and a selection without pictures', () => {
    const inArchive = setup({}, png, { archive: { plugin: 'zip', path: '/a.zip', all: [], inner: '' } });
    inArchive.flows.openImage();
    const virtual = setup({}, png, { cwd: '::recent' });
    virtual.flows.openImage();
    const none = setup({}, [fileRow('b.txt')]);
    none.flows.openImage();
    expect([...inArchive.toasts, ...virtual.toasts, ...none.toasts]).toEqual([
      ['아카이브 내부에서는 변환할 수 없습니다', 'error'],
      ['가상 폴더에서는 이미지 변환을 지원하지 않습니다', 'error'],
      ['선택된 이미지가 없습니다', 'info'],
    ]);
  });
});

describe('the picture job', () => {
  const board = (token: number): PurBoard => ({ token, items: [] });

  it('converts the files in one call, then flattens each board with its progress and closes it', async () => {
    const rows = ['one.png', 'b1.pur', 'two.png', 'b2.pur', 'three.png'].map(fileRow);
    const calls: unknown[][] = [];
    const progress: string[] = [];
    const s = setup({
      convertImages: async (...args) => (calls.push(['convert', ...args]), { ok: 3, outputs: [], errors: [] }),
      openPur: async (path) => (calls.push(['open', path]), board(path.endsWith('b1.pur') ? 1 : 2)),
      saveFlatImage: async (src, b64, format) => {
        calls.push(['save', src, b64, format]);
        if (src.endsWith('b2.pur')) throw new CommandError('저장 실패: 디스크 가득');
      },
      closePur: async (token) => void calls.push(['close', token]),
    }, rows, {}, {
      flattenBoard: async (b, opaque) => {
        const chip = s.chips()[0];
        progress.push(`${chip.current} ${chip.done}/${chip.total}`);
        return `png-of-${b.token}-${opaque}`;
      },
    });
    await s.flows.convertImages(rows, choice({ format: 'jpeg', purMode: 'flat', quality: 80 }));
    expect(calls).toEqual([
      ['convert', 'job-1', ['/v/one.png', '/v/two.png', '/v/three.png'], 'jpeg', [16, 32, 48, 256], 80, false, { mode: 'none' }],
      ['open', '/v/b1.pur'], ['save', '/v/b1.pur', 'png-of-1-true', 'jpeg'], ['close', 1],
      ['open', '/v/b2.pur'], ['save', '/v/b2.pur', 'png-of-2-true', 'jpeg'], ['close', 2],
    ]);
    expect(progress).toEqual(['b1.pur 3/5', 'b2.pur 4/5']);
    expect(s.chips()[0]).toMatchObject({ op: 'convert', label: '이미지 변환 5개 → JPG', status: 'done' });
    expect(s.toasts).toEqual([['4개 변환, 1개 실패: 저장 실패: 디스크 가득', 'info']]);
    expect(s.refreshed()).toBe(1);
  });

  it('hands boards to the back end when they are extracted, and reports success, failure and a cancel', async () => {
    const rows = [fileRow('a.png'), fileRow('m.pur')];
    const answers: unknown[] = [
      { ok: 2, outputs: [], errors: [] },
      { ok: 0, outputs: [], errors: [{ name: 'a.png', error: '디코드 실패: x' }, { name: 'm.pur', error: 'y' }] },
    ];
    const sent: string[][] = [];
    const s = setup({
      convertImages: async (_id, sources) => {
        sent.push(sources);
        const next = answers.shift();
        if (!next) throw new CommandError('변환이 취소되었습니다', 'CANCELLED');
        return next;
      },
    }, rows);
    for (let i = 0; i < 3; i++) await s.flows.convertImages(rows, choice({ format: 'webp' }));
    expect(sent).toEqual([['/v/a.png', '/v/m.pur'], ['/v/a.png', '/v/m.pur'], ['/v/a.png', '/v/m.pur']]);
    expect(s.toasts).toEqual([
      ['2개 이미지를 WEBP(으)로 변환했습니다', 'ok'],
      ['0개 변환, 2개 실패: 디코드 실패: x', 'error'],
      ['변환이 취소되었습니다', 'info'],
    ]);
    expect(s.chips().map((c) => c.status)).toEqual(['done', 'error', 'cancelled']);
    expect(s.refreshed()).toBe(3);
  });

  it.each([
    [1, 'Converted 1 image to WEBP', 'Convert 1 image → WEBP'],
    [3, 'Converted 3 images to WEBP', 'Convert 3 images → WEBP'],
  ])('in English, %i converted pictures read as one or many', async (n, toast, label) => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
    const rows = ['a.png', 'b.png', 'c.png'].slice(0, n).map((name) => fileRow(name));
    const s = setup({ convertImages: async () => ({ ok: n, outputs: [], errors: [] }) }, rows);
    await s.flows.convertImages(rows, choice({ format: 'webp' }));
    expect(s.toasts).toEqual([[toast, 'ok']]);
    expect(s.chips()[0]).toMatchObject({ label });
  });

  it('a cancel from the job strip stops before the next board', async () => {
    const rows = [fileRow('b1.pur'), fileRow('b2.pur')];
    const opened: string[] = [];
    const s = setup({
      openPur: async (path) => (opened.push(path), board(opened.length)),
      saveFlatImage: async () => null,
      closePur: async () => null,
    }, rows, {}, {
      flattenBoard: async () => {
        s.flows.cancel('job-1');
        return 'png';
      },
    });
    s.flows.cancel('job-1');  // not running yet: no effect
    await s.flows.convertImages(rows, choice({ purMode: 'flat' }));
    expect(opened).toEqual(['/v/b1.pur']);
    expect(s.chips()[0].status).toBe('cancelled');
    expect(s.toasts).toEqual([['변환이 취소되었습니다', 'info']]);
  });
});
