// Where each character of a command text stands in the POSIX shell grammar,
// so a value put there can be quoted for exactly that place. Command
// substitutions `$(…)` nest with their own quoting. Places where no quoting
// keeps a value from being read as code, or that this scanner does not follow
// with certainty, are marked as refused with their name.

export type Quoting = 'none' | 'single' | 'double';
export type Place = Quoting | { refused: string };

interface Frame {
  /** Quoting in force inside this command (the outermost or a `$(…)`). */
  q: Quoting | 'ansi';
  /** Open plain parentheses (subshells, groups) inside this substitution. */
  parens: number;
}

const WORD_BREAK = /[\s;&|()<>]/;

const REFUSED = {
  backtick: '`…`',
  param: '${…}',
  arith: '$((…))',
  ansi: "$'…'",
  comment: '#',
  heredoc: '<<',
  caseInSub: '$(case …)',
} as const;

/** The place of every index of `text`. */
export function shellPlaces(text: string): Place[] {
  const places: Place[] = new Array(text.length);
  const frames: Frame[] = [{ q: 'none', parens: 0 }];
  // Once the scanner cannot be sure of the grammar, everything after is refused.
  let lost: string | null = null;
  let i = 0;

  const top = () => frames[frames.length - 1];
  const mark = (from: number, to: number, place: Place) => {
    for (let k = from; k < Math.min(to, text.length); k++) places[k] = lost ? { refused: lost } : place;
  };
  const wordStart = (k: number) => k === 0 || WORD_BREAK.test(text[k - 1]);

  // Skips a construct that is refused as a whole; returns the index after it.
  const skipRefused = (from: number, end: number, why: string) => {
    mark(from, end, { refused: why });
    return end;
  };

  while (i < text.length) {
    const f = top();
    const ch = text[i];
    const here: Place = f.q === 'ansi' ? { refused: REFUSED.ansi } : f.q;
    if (f.q === 'single') {
      mark(i, i + 1, here);
      if (ch === "'") f.q = 'none';
      i += 1;
      continue;
    }
    if (f.q === 'ansi') {
      const step = ch === '\\' ? 2 : 1;
      mark(i, i + step, here);
      if (ch === "'") f.q = 'none';
      i += step;
      continue;
    }
    if (ch === '\\') {
      mark(i, i + 2, here);
      i += 2;
      continue;
    }
    if (ch === '$' && text.startsWith('$((', i)) {
      i = skipRefused(i, closeOfArith(text, i + 3), REFUSED.arith);
      continue;
    }
    if (ch === '$' && text[i + 1] === '(') {
      mark(i, i + 2, here);
      frames.push({ q: 'none', parens: 0 });
      i += 2;
      continue;
    }
    if (ch === '$' && text[i + 1] === '{') {
      const end = closeOfParam(text, i + 2);
      if (end < 0) lost = REFUSED.param;
      i = skipRefused(i, end < 0 ? text.length : end, REFUSED.param);
      continue;
    }
    if (ch === '`') {
      i = skipRefused(i, closeOfBacktick(text, i + 1), REFUSED.backtick);
      continue;
    }
    if (f.q === 'double') {
      mark(i, i + 1, here);
      if (ch === '"') f.q = 'none';
      i += 1;
      continue;
    }
    // Unquoted.
    if (ch === "'" || ch === '"') {
      mark(i, i + 1, here);
      f.q = ch === "'" ? 'single' : 'double';
      i += 1;
      continue;
    }
    if (ch === '$' && text[i + 1] === "'") {
      mark(i, i + 2, here);
      f.q = 'ansi';
      i += 2;
      continue;
    }
    if (ch === '#' && wordStart(i)) {
      const nl = text.indexOf('\n', i);
      i = skipRefused(i, nl < 0 ? text.length : nl, REFUSED.comment);
      continue;
    }
    if (text.startsWith('<<', i) && !text.startsWith('<<<', i)) {
      // A here-document's body follows the line; its end is a word a value could forge.
      mark(i, i + 2, here);
      lost = REFUSED.heredoc;
      i += 2;
      continue;
    }
    if (frames.length > 1 && wordStart(i) && /^case\s/.test(text.slice(i, i + 5))) {
      // Patterns of `case` close with a bare ")", which would end the substitution early.
      lost = REFUSED.caseInSub;
    }
    mark(i, i + 1, here);
    if (ch === '(') f.parens += 1;
    else if (ch === ')' && f.parens > 0) f.parens -= 1;
    else if (ch === ')' && frames.length > 1) frames.pop();
    i += 1;
  }
  return places;
}

/** The index after the `}` closing a `${` whose body starts at `from`; -1 when unsure. */
function closeOfParam(text: string, from: number): number {
  let depth = 1;
  let q: '' | "'" | '"' = '';
  for (let k = from; k < text.length; k++) {
    const ch = text[k];
    if (ch === '\\' && q !== "'") {
      k += 1;
    } else if (q) {
      if (ch === q) q = '';
      else if (q === '"' && (ch === '`' || text.startsWith('$(', k))) return -1;
    } else if (ch === "'" || ch === '"') {
      q = ch;
    } else if (ch === '`' || text.startsWith('$(', k)) {
      return -1;
    } else if (text.startsWith('${', k)) {
      depth += 1;
      k += 1;
    } else if (ch === '}' && --depth === 0) {
      return k + 1;
    }
  }
  return -1;
}

/** The index after the `))` of an arithmetic expansion whose body starts at `from`. */
function closeOfArith(text: string, from: number): number {
  let depth = 0;
  for (let k = from; k < text.length; k++) {
    if (text[k] === '(') depth += 1;
    else if (text[k] === ')' && depth > 0) depth -= 1;
    else if (text.startsWith('))', k)) return k + 2;
  }
  return text.length;
}

/** The index after the backtick closing one whose body starts at `from`. */
function closeOfBacktick(text: string, from: number): number {
  for (let k = from; k < text.length; k++) {
    if (text[k] === '\\') k += 1;
    else if (text[k] === '`') return k + 1;
  }
  return text.length;
}
