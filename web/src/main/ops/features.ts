// The features of the window that keep their flows, dialogs, menu entries and
// actions in folders of their own, each entered through one registration.
import type { ConversionDeps } from '../conversion/conversion';
import { registerBatchRename } from '../batchRename/register';
import { registerConversion } from '../conversion/register';
import { type SearchDeps, registerSearch } from '../search/register';
import type { RenameFlows } from './flows/renames';
import type { Registry } from './actions/registry';

/** What the features are built over: the window's parts they use. */
export interface FeatureDeps extends ConversionDeps, SearchDeps {
  renames: RenameFlows;
}

export function registerFeatures(reg: Registry, d: FeatureDeps) {
  const conversion = registerConversion(reg, d);
  registerBatchRename(reg, d.renames);
  registerSearch(reg, d);
  return { conversion };
}

export type Features = ReturnType<typeof registerFeatures>;
