// Settings search: each word scores against a setting's label, then its other
// texts, then fuzzily; a word that matches nothing leaves the setting out.
import { t, tp } from '../../i18n/lang';
import { type SettingDescriptor, SECTIONS } from '../../settings/descriptors';
import type { Settings } from '../../settings/settings';
import { fuzzyScore } from '../ops/menus/fuzzy';
import { ALL_PAGES, type PageDef, pageTitle } from './pages';

const FUZZY_CAP = 40;

export function queryWords(query: string): string[] {
  return query.trim().toLowerCase().split(/\s+/).filter(Boolean);
}

/** The score of the words against a label and the other texts; -Infinity when a word matches nothing. */
export function scoreWords(words: readonly string[], label: string, others: string): number {
  const lowLabel = label.toLowerCase();
  const lowOthers = others.toLowerCase();
  let total = 0;
  for (const w of words) {
    const at = lowLabel.indexOf(w);
    if (at >= 0) total += 200 - at;
    else if (lowOthers.includes(w)) total += 100;
    else {
      const fuzzy = fuzzyScore(w, lowLabel);
      if (fuzzy === -Infinity) return -Infinity;
      total += Math.min(FUZZY_CAP, fuzzy);
    }
  }
  return total;
}

export function sectionLabel(d: SettingDescriptor): string {
  const s = SECTIONS[d.group].find(([id]) => id === d.section);
  return s ? tp(s[1]) : '';
}

/** Where a setting lives: the page title and the section. */
export function whereOf(d: SettingDescriptor): string {
  return `${pageTitle(d.group)} › ${sectionLabel(d)}`;
}

function settingOthers(d: SettingDescriptor): string {
  return [tp(d.label), d.label[0], d.label[1], d.desc[0], d.desc[1], d.hint, pageTitle(d.group), sectionLabel(d)].join(' ');
}

function ranked<T>(items: readonly T[], score: (x: T) => number): T[] {
  return items
    .map((item, i) => ({ item, i, s: score(item) }))
    .filter((x) => x.s !== -Infinity)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .map((x) => x.item);
}

export function searchSettings(list: readonly SettingDescriptor[], query: string): SettingDescriptor[] {
  const words = queryWords(query);
  if (words.length === 0) return [...list];
  return ranked(list, (d) => scoreWords(words, tp(d.label), settingOthers(d)));
}

export function searchPages(query: string, pages: readonly PageDef[] = ALL_PAGES): PageDef[] {
  const words = queryWords(query);
  if (words.length === 0) return [];
  return ranked(pages, (p) => scoreWords(words, pageTitle(p.id), p.words));
}

export function isChanged(d: SettingDescriptor, s: Settings): boolean {
  const v = s[d.key];
  return v !== undefined && v !== d.default;
}

export function changedSettings(list: readonly SettingDescriptor[], s: Settings): SettingDescriptor[] {
  return list.filter((d) => isChanged(d, s));
}

export interface ResetPlan {
  /** The defaults to write. */
  patch: Partial<Settings>;
  /** The values they replace, for undo. */
  before: Partial<Settings>;
  count: number;
}

/** Every changed setting back to its default, with what it held. */
export function resetPlan(list: readonly SettingDescriptor[], s: Settings): ResetPlan {
  const patch: Record<string, unknown> = {};
  const before: Record<string, unknown> = {};
  for (const d of changedSettings(list, s)) {
    patch[d.key] = d.default;
    before[d.key] = s[d.key];
  }
  return { patch: patch as Partial<Settings>, before: before as Partial<Settings>, count: Object.keys(patch).length };
}

export const resetConfirmText = (n: number) =>
  t('바꾼 설정 {n}개를 기본값으로 되돌립니다 (테마·단축키 제외).', 'Reset {n} changed settings to defaults (theme & shortcuts excluded).', { n });
