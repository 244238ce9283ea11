// Each surface's text for an action, read from the table.
import { type TextPair, tp } from '../../../i18n/lang';
import { type ActionId, type ActionSpec, type ActionState, specOf } from './table';

/** Where a context menu or the function bar is shown: the place changes some actions' meaning. */
export type Where = 'local' | 'archive' | 'network';

const spec = (id: ActionId): ActionSpec => specOf(id);

/** The action's name (key map, cheat sheet, messages). */
export const actionLabel = (id: ActionId): string => tp(spec(id).label);

/** The menu bar's item; `on` while the action's state is set (where the menu shows it as text). */
export function menuText(id: ActionId, on = false): string {
  const s = spec(id);
  return tp((on && s.on) || s.menu || s.label);
}

function placed(s: ActionSpec, where: Where): ActionSpec['archive'] {
  return where === 'archive' ? s.archive : where === 'network' ? s.network : undefined;
}

/** The context menu's item in a place; `n` items acted on choose the "many" text where there is one. */
export function contextText(id: ActionId, where: Where = 'local', n = 1): string {
  const s = spec(id);
  const p = placed(s, where);
  const many: TextPair | undefined = n > 1 ? (p?.many ?? s.many) : undefined;
  return tp(many ?? p?.context ?? s.context ?? s.label, { n });
}

/** The function bar's button. */
export function barText(id: ActionId, where: Where = 'local'): string {
  const s = spec(id);
  return tp(placed(s, where)?.bar ?? s.bar ?? s.label);
}

/** The cheat sheet's line. */
export const sheetText = (id: ActionId): string => tp(spec(id).sheet ?? spec(id).label);

/** The palette's title under the window's states. */
export function paletteTitle(id: ActionId, state: Readonly<Record<ActionState, boolean>>): string {
  const s = spec(id);
  if (s.toggle && state[s.toggle] && s.on) return tp(s.on);
  return tp(s.title ?? s.label);
}

/** The palette's search words: the English words in both languages, the Korean ones only in Korean. */
export function paletteWords(id: ActionId): string {
  const w = spec(id).words;
  return w ? tp(w) : id.replace(/-/g, ' ');
}
