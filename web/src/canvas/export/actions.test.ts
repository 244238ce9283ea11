import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => ({ dialog: [] as unknown[], written: [] as [string, string][], answer: null as string | null }));
vi.mock('../../api', async (original) => ({
  ...(await original<object>()),
  dialogs: { save: async (opts: unknown) => (calls.dialog.push(opts), calls.answer) },
  api: {
    writeTextFile: async (path: string, text: string) => { calls.written.push([path, text]); },
    savePng: async () => { throw new Error('save_png is not reached without a picture'); },
    copyPngToClipboard: async () => null,
  },
}));

import { t } from '../../i18n/lang';
import { createExportActions } from './actions';
import type { ExportBoard } from './board';

const board = (extra: Partial<ExportBoard> = {}): ExportBoard => ({
  dir: '/home/u/a:b|c', cards: [], groups: [], notes: [], edges: [], draws: [],
  selectedKeys: new Set(), selectedGroups: new Set(), edgeStyle: 'curve', ...extra,
});
const withCard = board({ cards: [{ key: 'a.txt', name: 'a.txt', path: '/home/u/a:b|c/a.txt', isDir: false, box: { x: 0, y: 0, w: 160, h: 178 } }] });

beforeEach(() => {
  calls.dialog = [];
  calls.written = [];
  calls.answer = null;
});

describe('board export actions', () => {
  it('says there is nothing to export on an empty board, without a dialog', async () => {
    const a = createExportActions(() => board());
    expect(await a.exportCanvasPng()).toEqual({ ok: false, msg: t('내보낼 항목이 없습니다', 'Nothing to export') });
    expect(await a.saveSelectionImage()).toEqual({ ok: false, msg: t('저장할 항목이 없습니다', 'Nothing to save') });
    expect(await a.copySelectionImage()).toEqual({ ok: false, msg: t('복사할 항목이 없습니다', 'Nothing to copy') });
    expect(await a.exportJsonCanvas()).toEqual({ ok: false, msg: t('내보낼 항목이 없습니다', 'Nothing to export') });
    expect(calls.dialog).toEqual([]);
  });

  it('fails with its message when the page has no 2-D context', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(await createExportActions(() => withCard).copySelectionImage())
      .toEqual({ ok: false, msg: t('2D 컨텍스트를 만들 수 없습니다', 'Cannot create a 2D context') });
  });

  it('writes JSON Canvas where the dialog says, and answers nothing when it is closed', async () => {
    const a = createExportActions(() => withCard);
    expect(await a.exportJsonCanvas()).toBeUndefined();
    expect(calls.dialog).toEqual([{
      title: t('JSONCanvas로 내보내기 (Obsidian)', 'Export as JSONCanvas (Obsidian)'),
      defaultPath: '/home/u/a:b|c/abc.canvas',
      filters: [{ name: 'JSON Canvas', extensions: ['canvas'] }],
    }]);
    calls.answer = '/tmp/out.canvas';
    expect(await a.exportJsonCanvas()).toEqual({ ok: true, msg: t('JSONCanvas 파일을 저장했습니다', 'JSONCanvas file saved') });
    expect(calls.written.map(([p, text]) => [p, JSON.parse(text).nodes.length])).toEqual([['/tmp/out.canvas', 1]]);
  });
});
