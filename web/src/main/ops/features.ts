// The features of the window that keep their flows, dialogs, menu entries and
// actions in folders of their own, each entered through one registration.
import type { ConversionDeps } from '../conversion/conversion';
import { registerConversion } from '../conversion/register';
import type { Registry } from './actions/registry';

/** What the features are built over: the window's parts they use. */
export type FeatureDeps = ConversionDeps;

export function registerFeatures(reg: Registry, d: FeatureDeps) {
  const conversion = registerConversion(reg, d);
  return { conversion };
}

export type Features = ReturnType<typeof registerFeatures>;
