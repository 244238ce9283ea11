// The four ways a board leaves the program, as the host's context menu runs
// them: a picture of the selection to a file or the clipboard, a snapshot of
// the whole board, and a JSON Canvas file. Each answers ok and a message, or
// nothing when the user closed the file dialog.
import { api, dialogs } from '../../api';
import { t } from '../../i18n/lang';
import type { ExportBoard } from './board';
import { toJsonCanvas } from './jsonCanvas';
import { exportFolderName, exportPath } from './paths';
import { NO_CONTEXT, type Picture, renderPicture } from './render';
import { pictureScene } from './scene';

export interface ActionResult {
  ok: boolean;
  msg: string;
}

export type BoardAction = () => Promise<ActionResult | undefined>;

export interface ExportActions {
  saveSelectionImage: BoardAction;
  copySelectionImage: BoardAction;
  exportCanvasPng: BoardAction;
  exportJsonCanvas: BoardAction;
}

const failed = (e: unknown): ActionResult => ({ ok: false, msg: e instanceof Error ? e.message : String(e) });
const PNG = [{ name: 'PNG', extensions: ['png'] }];

async function picture(b: ExportBoard, selectionOnly: boolean): Promise<Picture | null> {
  const scene = pictureScene(b, selectionOnly);
  return scene && renderPicture(scene, b, t(...NO_CONTEXT));
}

/** Runs a step; any failure (rendering, dialog, back end) becomes the error message. */
async function guarded(run: () => Promise<ActionResult | undefined>): Promise<ActionResult | undefined> {
  try {
    return await run();
  } catch (e) {
    return failed(e);
  }
}

async function savePicture(b: ExportBoard, selectionOnly: boolean, texts: {
  nothing: string; title: string; name: string; done: string;
}): Promise<ActionResult | undefined> {
  const pic = await picture(b, selectionOnly);
  if (!pic) return { ok: false, msg: texts.nothing };
  const path = await dialogs.save({ title: texts.title, defaultPath: exportPath(b.dir, texts.name), filters: PNG });
  if (!path) return undefined;
  await api.savePng(path, pic.b64);
  return { ok: true, msg: texts.done };
}

/** The actions over the board as `getBoard` answers it when each runs. */
export function createExportActions(getBoard: () => ExportBoard): ExportActions {
  return {
    saveSelectionImage: () => guarded(() => savePicture(getBoard(), true, {
      nothing: t('저장할 항목이 없습니다', 'Nothing to save'),
      title: t('선택 영역 이미지로 저장', 'Save selection as image'),
      name: 'canvas-selection.png',
      done: t('이미지를 저장했습니다', 'Image saved'),
    })),
    copySelectionImage: () => guarded(async () => {
      const pic = await picture(getBoard(), true);
      if (!pic) return { ok: false, msg: t('복사할 항목이 없습니다', 'Nothing to copy') };
      await api.copyPngToClipboard(pic.b64);
      return { ok: true, msg: t('이미지가 클립보드에 복사되었습니다', 'Image copied to clipboard') };
    }),
    exportCanvasPng: () => guarded(() => {
      const b = getBoard();
      return savePicture(b, false, {
        nothing: t('내보낼 항목이 없습니다', 'Nothing to export'),
        title: t('캔버스 스냅샷 PNG로 저장', 'Save canvas snapshot as PNG'),
        name: `${exportFolderName(b.dir)}.png`,
        done: t('캔버스 스냅샷을 저장했습니다', 'Canvas snapshot saved'),
      });
    }),
    exportJsonCanvas: () => guarded(async () => {
      const b = getBoard();
      const text = toJsonCanvas(b);
      if (text === null) return { ok: false, msg: t('내보낼 항목이 없습니다', 'Nothing to export') };
      const title = t('JSONCanvas로 내보내기 (Obsidian)', 'Export as JSONCanvas (Obsidian)');
      const path = await dialogs.save({
        title, defaultPath: exportPath(b.dir, `${exportFolderName(b.dir)}.canvas`), filters: [{ name: 'JSON Canvas', extensions: ['canvas'] }],
      });
      if (!path) return undefined;
      await api.writeTextFile(path, text);
      return { ok: true, msg: t('JSONCanvas 파일을 저장했습니다', 'JSONCanvas file saved') };
    }),
  };
}
