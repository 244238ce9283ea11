// Picture and video conversion in the main window, entered once: its two
// actions (which open the dialogs on the active panel's files), the entries
// a file's context menu offers for them, and the flows the dialogs and the
// settings use (the ffmpeg status, converting, cancelling).
import { kindOfExt } from '../../fileKinds';
import { type MenuSite, type Registry, defineAction } from '../ops/actions/registry';
import type { MenuItem } from '../ops/menus/items';
import { type ConversionDeps, type ConversionFlows, createConversionFlows } from './conversion';
import { flattenBoard } from './flattenBoard';

/** A file's menu offers the conversion that reads its kind (pictures and painting formats, or sound and video). */
function menuEntries({ row, item }: MenuSite): MenuItem[] {
  if (!row || row.isDir) return [];
  const converts = kindOfExt(row.ext)?.converts;
  return converts === 'video' ? [item('convert-video')] : converts === 'image' ? [item('convert-image')] : [];
}

export function registerConversion(reg: Registry, d: ConversionDeps): ConversionFlows {
  const flows = createConversionFlows({ flattenBoard, ...d });
  reg.register(defineAction('convert-video', flows.openVideo));
  reg.register(defineAction('convert-image', flows.openImage));
  reg.addMenuEntries('row-convert', menuEntries);
  return flows;
}
