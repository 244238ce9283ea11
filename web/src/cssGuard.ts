// Style text taken from a file: parsed, never pasted. What survives names no
// address outside the file (only data: and blob: pictures), and a sheet's
// rules are bound to the element that shows the file, never the page.

/** Functions that make a style fetch something, and CSS escapes that could spell them. */
const FETCHING = /\\|url\s*\(|image-set|image\s*\(|cross-fade|element\s*\(|src\s*\(|@import|expression\s*\(/i;
/** A url() of embedded data, as the style object writes it. */
const EMBEDDED_URL = /url\(\s*(["']?)(?:data|blob):[^"')]*\1\s*\)/gi;

/** Quoted strings, whose escapes name nothing (a URL in one counts through the function around it). */
const STRING = /"(?:[^"\\\n]|\\[\s\S])*"|'(?:[^'\\\n]|\\[\s\S])*'/g;

/** Whether a style value would ask for anything outside the file (embedded data is allowed when `embedded`). */
export function styleFetches(value: string, embedded = false): boolean {
  return FETCHING.test((embedded ? value.replace(EMBEDDED_URL, '') : value).replace(STRING, '""'));
}

/** Drops every declaration of a style object that would fetch. */
export function cleanDeclarations(style: CSSStyleDeclaration, embedded = true): void {
  for (const name of Array.from({ length: style.length }, (_, i) => style.item(i))) {
    if (styleFetches(style.getPropertyValue(name), embedded)) style.removeProperty(name);
  }
}

/** Cleans the style attribute of an element and of everything inside it. */
export function cleanInlineStyles(root: Element, embedded = true): void {
  for (const el of [root, ...Array.from(root.querySelectorAll('[style]'))]) {
    const style = (el as HTMLElement).style as CSSStyleDeclaration | undefined;
    if (!style) continue;
    cleanDeclarations(style, embedded);
    if (styleFetches(el.getAttribute('style') ?? '', embedded)) el.removeAttribute('style');
  }
}

function parseRules(text: string): CSSRule[] {
  try {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(text);
    return Array.from(sheet.cssRules);
  } catch {
    // No constructable sheets (test documents): a style element of an inert document.
  }
  try {
    const doc = document.implementation.createHTMLDocument('');
    const el = doc.createElement('style');
    el.textContent = text.replace(/@import[^;]*;?/gi, '');
    doc.head.append(el);
    return Array.from(el.sheet?.cssRules ?? []);
  } catch {
    return [];
  }
}

/** The selectors of a list, split at the commas outside brackets and strings. */
export function splitSelectors(list: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  for (let i = 0; i < list.length; i++) {
    const c = list[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (c === ',' && depth === 0) {
      out.push(list.slice(start, i).trim());
      start = i + 1;
    }
  }
  out.push(list.slice(start).trim());
  return out.filter((s) => s !== '');
}

function declarations(style: CSSStyleDeclaration): string {
  const kept: string[] = [];
  for (let i = 0; i < style.length; i++) {
    const name = style.item(i);
    const value = style.getPropertyValue(name);
    if (styleFetches(value, true)) continue;
    const important = style.getPropertyPriority(name) ? ' !important' : '';
    kept.push(`${name}: ${value}${important};`);
  }
  return kept.join(' ');
}

/**
 * A selector bound under `scope`: one that starts with the scope itself keeps
 * to its descendants (never its siblings); any other is put beneath it.
 */
function scoped(selector: string, scope: string): string | null {
  if (!scope) return selector;
  if (!selector.startsWith(scope) || /[\w-]/.test(selector.charAt(scope.length))) return `${scope} ${selector}`;
  const rest = selector.slice(scope.length);
  if (rest === '') return scope;
  return /^(\s|>)/.test(rest) && !/^\s*[~+]/.test(rest) ? scope + rest : null;
}

/**
 * A file's style sheet rebuilt from its parsed rules: only plain style rules,
 * each selector put under `scope` (a selector of the element showing the file;
 * empty inside a shadow root of its own), declarations that fetch dropped.
 * At-rules (imports, fonts, keyframes, media) are dropped.
 */
export function safeSheet(text: string, scope: string): string {
  const out: string[] = [];
  for (const rule of parseRules(text)) {
    if (!(rule instanceof CSSStyleRule) && (rule as CSSRule).type !== 1) continue;
    const r = rule as CSSStyleRule;
    if (/:host|::slotted|::part/i.test(r.selectorText)) continue;
    const selectors = splitSelectors(r.selectorText).map((s) => scoped(s, scope)).filter((s) => s !== null);
    const body = declarations(r.style);
    if (selectors.length > 0 && body) out.push(`${selectors.join(', ')} { ${body} }`);
  }
  return out.join('\n');
}
