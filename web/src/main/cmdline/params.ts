// %-parameters of user command texts (the command line, bookmark commands and
// programs): the panels' folders, the cursor and the selection put into the
// text. Every value is quoted for the shell that reads the line, according to
// the quoting in force where the token stands (command substitutions
// included), so a file name is only ever data: `rm %N` with a file named
// `x; reboot` removes that one file. Where no quoting could hold a value
// (backticks, `${…}`, comments, here-documents), the text is refused.
import { extAsWritten, stemOf } from '../../paths';
import { t } from '../../i18n/lang';
import { type Place, type Quoting, shellPlaces } from './shellContext';

export interface CommandContext {
  /** The active panel's folder. */
  sourceDir: string;
  /** The other panel's folder. */
  targetDir: string;
  /** The cursor rows' names ("" on the parent row). */
  cursorName: string;
  targetName: string;
  selectedNames: string[];
  selectedPaths: string[];
}

export type MakeListFile = (lines: string[], utf8: boolean) => Promise<string>;

/** One value written where the shell is in `q` quoting; an empty value adds nothing. */
export function quoteFor(value: string, q: Quoting): string {
  if (value === '') return '';
  if (q === 'single') return value.replace(/'/g, `'\\''`);
  if (q === 'double') return value.replace(/[\\"$`]/g, '\\$&');
  return `'${value.replace(/'/g, `'\\''`)}'`;
}

/** Several values: separate words outside quotes, one blank-joined text inside them. */
function quoteAll(values: string[], q: Quoting): string {
  const shown = values.filter((v) => v !== '');
  return q === 'none' ? shown.map((v) => quoteFor(v, q)).join(' ') : quoteFor(shown.join(' '), q);
}

/** The folder with a trailing separator; an empty folder stays empty. */
export function withSeparator(dir: string): string {
  if (dir === '' || dir.endsWith('/') || dir.endsWith('\\')) return dir;
  return `${dir}${/^[A-Za-z]:\\|^\\\\/.test(dir) ? '\\' : '/'}`;
}

function stemAndExt(name: string): [string, string] {
  return [stemOf(name), extAsWritten(name)];
}

const LIST_TOKENS: readonly { token: string; utf8: boolean; paths: boolean }[] = [
  { token: '%UL', utf8: true, paths: true },
  { token: '%UF', utf8: true, paths: false },
  { token: '%L', utf8: false, paths: true },
  { token: '%F', utf8: false, paths: false },
  { token: '%l', utf8: false, paths: true },
  { token: '%f', utf8: false, paths: false },
];

type Piece = { text: string } | { values: string[] };

/** What a token at `i` stands for, and its length; null when it is not one. */
function tokenAt(text: string, i: number, c: CommandContext, lists: Map<string, string>): { piece: Piece; length: number } | null {
  for (const l of LIST_TOKENS) {
    const path = lists.get(l.token);
    if (path !== undefined && text.startsWith(l.token, i)) return { piece: { values: [path] }, length: l.token.length };
  }
  const pair = text.slice(i, i + 4).toUpperCase();
  const full = (dir: string, name: string) => (name === '' ? [] : [withSeparator(dir) + name]);
  if (pair === '%P%S') return { piece: { values: c.selectedPaths }, length: 4 };
  if (pair === '%P%N') return { piece: { values: full(c.sourceDir, c.cursorName) }, length: 4 };
  if (pair === '%T%M') return { piece: { values: full(c.targetDir, c.targetName) }, length: 4 };
  const letter = text[i + 1] ?? '';
  if (letter === '%') return { piece: { text: '%' }, length: 2 };
  const [stem, ext] = stemAndExt(c.cursorName);
  const single: Record<string, string[]> = {
    P: [withSeparator(c.sourceDir)], T: [withSeparator(c.targetDir)], N: [c.cursorName], M: [c.targetName],
    O: [stem], E: [ext], S: c.selectedNames,
  };
  const values = single[letter.toUpperCase()];
  return values ? { piece: { values }, length: 2 } : null;
}

/** The refusal of a token standing where no quoting holds its value. */
export const cannotQuoteHere = (token: string, where: string) =>
  t('{token}: 이 자리({where})에서는 파일 이름을 안전하게 넣을 수 없습니다. 따옴표나 $(…) 안에서 쓰세요',
    '{token}: a name cannot be put safely inside {where}; use it in quotes or inside $(…)', { token, where });

/**
 * Replaces the %-parameters of `text`, scanning it as a POSIX shell would to
 * know whether each token stands outside quotes, in '…' or in "…"; throws
 * when a token stands where no quoting holds.
 */
export function expandWith(text: string, c: CommandContext, lists: Map<string, string> = new Map()): string {
  const places = shellPlaces(text);
  let out = '';
  for (let i = 0; i < text.length;) {
    const ch = text[i];
    const place: Place = places[i] ?? 'none';
    if (ch === '%') {
      const hit = tokenAt(text, i, c, lists);
      if (hit && 'values' in hit.piece && typeof place !== 'string') {
        throw new Error(cannotQuoteHere(text.slice(i, i + hit.length), place.refused));
      }
      if (hit) {
        out += 'text' in hit.piece ? hit.piece.text : quoteAll(hit.piece.values, place as Quoting);
        i += hit.length;
        continue;
      }
    } else if (ch === '\\' && place !== 'single') {
      out += text.slice(i, i + 2);
      i += 2;
      continue;
    }
    out += ch;
    i += 1;
  }
  return out;
}

/** Expands `text`, first writing the list files its list tokens ask for; a failing list file fails it all. */
export async function expandParams(text: string, c: CommandContext, makeListFile: MakeListFile): Promise<string> {
  const lists = new Map<string, string>();
  for (const l of LIST_TOKENS) {
    if (!text.includes(l.token)) continue;
    lists.set(l.token, await makeListFile(l.paths ? c.selectedPaths : c.selectedNames, l.utf8));
  }
  return expandWith(text, c, lists);
}
