// Picture and video conversion in the main window, entered once: its two
// actions (which open the dialogs on the active panel's files), the entries
// a file's context menu offers for them, and the flows the dialogs and the
// settings use (the ffmpeg status, converting, cancelling).
import { AUDIO_EXTS, IMAGE_EXTS, VIDEO_EXTS } from '../../viewers/extensions';
import { type MenuSite, type Registry, defineAction } from '../ops/actions/registry';
import type { MenuItem } from '../ops/menus/items';
import { type ConversionDeps, type ConversionFlows, createConversionFlows } from './conversion';
import { flattenBoard } from './flattenBoard';

/** Files a picture conversion takes from the menu: pictures and the painting formats it flattens. */
const isImageLike = (ext: string) => IMAGE_EXTS.has(ext) || ext === 'pur' || ext === 'clip';
const isSoundOrVideo = (ext: string) => VIDEO_EXTS.has(ext) || AUDIO_EXTS.has(ext);

function menuEntries({ row, item }: MenuSite): MenuItem[] {
  if (!row || row.isDir) return [];
  const ext = row.ext.toLowerCase();
  return [
    ...(isSoundOrVideo(ext) ? [item('convert-video')] : []),
    ...(isImageLike(ext) ? [item('convert-image')] : []),
  ];
}

export function registerConversion(reg: Registry, d: ConversionDeps): ConversionFlows {
  const flows = createConversionFlows({ flattenBoard, ...d });
  reg.register(defineAction('convert-video', flows.openVideo));
  reg.register(defineAction('convert-image', flows.openImage));
  reg.addMenuEntries('row-convert', menuEntries);
  return flows;
}
