// The page speaks Korean or English, decided once per page: the stored
// setting `lang` when it is "ko" or "en", else the web view's language.

export type Lang = 'ko' | 'en';

let pageLanguage: Lang | null = null;

export function systemLang(language: string | undefined = globalThis.navigator?.language): Lang {
  return (language ?? '').toLowerCase().startsWith('ko') ? 'ko' : 'en';
}

function storedLang(): Lang | null {
  try {
    const raw = globalThis.localStorage?.getItem('vq-settings');
    if (!raw) return null;
    const lang = (JSON.parse(raw) as { lang?: unknown } | null)?.lang;
    return lang === 'ko' || lang === 'en' ? lang : null;
  } catch {
    return null;
  }
}

export function pageLang(): Lang {
  if (pageLanguage === null) pageLanguage = storedLang() ?? systemLang();
  return pageLanguage;
}

/** Forgets the decided language (tests, and nothing else: a page keeps its language). */
export function resetPageLang(): void {
  pageLanguage = null;
}

/** Fills "{name}" placeholders that have a parameter; others stay as written. */
export function fill(text: string, params?: Record<string, unknown>): string {
  if (!params) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole);
}

/** The half of a text pair in the page's language, with its parameters filled in. */
export function t(ko: string, en: string, params?: Record<string, unknown>): string {
  return fill(pageLang() === 'en' ? en : ko, params);
}

/** A text pair kept as data, for tables of texts. */
export type TextPair = readonly [ko: string, en: string];

export function tp(pair: TextPair, params?: Record<string, unknown>): string {
  return t(pair[0], pair[1], params);
}
