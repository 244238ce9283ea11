// The picture conversion job: every file in one `convert_images` call, then,
// when boards are flattened, each board opened, painted in the page, saved
// as one picture and closed.
import type { PurBoard } from '../../board/purTypes';
import { t } from '../../i18n/lang';
import { CommandError } from '../../shell/commandError';
import { errorText } from '../services/toasts';
import type { Row } from '../types';
import { type ImageChoice, formatLabel, isBoard, isPictureFile, resizeOf } from './imageChoice';
import { type ConvResult, type ConversionDeps, conversionFailed, convertibleRows, countedText, reportConversion } from './conversionJob';

const cancelledError = () => new CommandError(t('변환이 취소되었습니다', 'Conversion cancelled'), 'CANCELLED');

export function createImageConversion(d: ConversionDeps) {
  /** Picture jobs running, and those the user cancelled while their boards are painted in the page. */
  const running = new Set<string>();
  const cancelled = new Set<string>();

  function open() {
    const rows = convertibleRows(d, 'image', isPictureFile);
    if (rows) d.openOverlay({ kind: 'image-convert', rows });
  }

  /** Opens, paints, saves and closes one board; the board is closed whatever happens. */
  async function flattenOne(row: Row, c: ImageChoice) {
    if (!d.flattenBoard) throw new Error(t('보드를 그릴 수 없습니다', 'Boards cannot be drawn here'));
    const board = (await d.api.openPur(row.path)) as PurBoard;
    try {
      const opaque = c.format === 'jpeg' || c.format === 'bmp';
      const png = await d.flattenBoard(board, opaque);
      await d.api.saveFlatImage(row.path, png, c.format, c.icoSizes, Math.round(c.quality), c.deleteOriginal, resizeOf(c));
    } finally {
      await d.api.closePur(board.token).catch(() => undefined);
    }
  }

  async function run(id: string, rows: Row[], c: ImageChoice): Promise<ConvResult> {
    const boards = c.purMode === 'flat' ? rows.filter(isBoard) : [];
    const files = c.purMode === 'flat' ? rows.filter((r) => !isBoard(r)) : rows;
    let result: ConvResult = { ok: 0, outputs: [], errors: [] };
    if (files.length > 0) {
      const sources = files.map((r) => r.path);
      result = (await d.api.convertImages(id, sources, c.format, c.icoSizes, Math.round(c.quality), c.deleteOriginal, resizeOf(c))) as ConvResult;
    }
    let ok = result.ok;
    const errors = [...result.errors];
    for (const [i, board] of boards.entries()) {
      if (cancelled.has(id)) throw cancelledError();
      d.jobs.progress({ jobId: id, op: 'convert', current: board.name, done: files.length + i, total: rows.length });
      try {
        await flattenOne(board, c);
        ok += 1;
      } catch (e) {
        errors.push({ name: board.name, error: errorText(e) });
      }
    }
    return { ok, errors };
  }

  async function convert(rows: Row[], c: ImageChoice) {
    if (rows.length === 0) return;
    const n = rows.length;
    const fmt = formatLabel(c.format);
    const id = d.newJobId();
    d.jobs.start(id, 'convert', countedText(n, '이미지 변환 {n}개 → {fmt}', 'Convert 1 image → {fmt}', 'Convert {n} images → {fmt}', { fmt }));
    running.add(id);
    try {
      const result = await run(id, rows, c);
      reportConversion(d, id, result, countedText(n, '{n}개 이미지를 {fmt}(으)로 변환했습니다', 'Converted 1 image to {fmt}', 'Converted {n} images to {fmt}', { fmt }));
    } catch (e) {
      conversionFailed(d, id, e);
    } finally {
      running.delete(id);
      cancelled.delete(id);
    }
    d.refreshBoth();
  }

  return {
    open,
    convert,
    cancel(id: string) {
      if (running.has(id)) cancelled.add(id);
    },
  };
}
