// Renaming many names at once, entered once: the batch-rename and NFC
// actions over the rename flows, and the context-menu entries that offer
// them (batch rename for two names or more, NFC where a name is decomposed).
import { panelCan } from '../places';
import { entriesReadOnly } from '../places/archive/place';
import { type MenuSite, type Registry, defineAction } from '../ops/actions/registry';
import type { RenameFlows } from '../ops/flows/renames';
import type { MenuItem } from '../ops/menus/items';
import type { Row } from '../types';

const isNfd = (r: Row) => r.name !== r.name.normalize('NFC');

/** After a row's rename entry: inside an archive only batch rename, which a read-only packer disables. */
function rowEntries({ place, row, acted, item }: MenuSite): MenuItem[] {
  const inArchive = !panelCan(place.panel, 'listing');
  const items = acted.length >= 2 ? [item('multi-rename', inArchive ? { disabled: entriesReadOnly(place.panel) } : {})] : [];
  if (!inArchive && row && (isNfd(row) || acted.some(isNfd))) items.push(item('nfc-fix'));
  return items;
}

/** A plain folder's background menu offers NFC for the whole folder. */
const backgroundEntries = ({ place, item }: MenuSite): MenuItem[] =>
  (panelCan(place.panel, 'disk') ? [item('nfc-fix')] : []);

export function registerBatchRename(reg: Registry, renames: RenameFlows): void {
  reg.register(defineAction('multi-rename', renames.openBatch));
  reg.register(defineAction('nfc-fix', renames.openNfc));
  reg.addMenuEntries('row-rename', rowEntries);
  reg.addMenuEntries('background-names', backgroundEntries);
}
