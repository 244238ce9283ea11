// @vitest-environment node
// Sizes the code keeps to: no page module (tests aside) and no back-end or
// reader source file past 600 lines, and no function, closure or component of
// the page past 150 lines. The files are those git knows of (tracked, or new
// and not ignored), so generated files stay out.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const MAX_FILE_LINES = 600;
const MAX_FUNCTION_LINES = 150;

/**
 * Functions still longer than the limit, by name, while they are being split.
 * This list only shrinks: a name leaves it once its function is short, and
 * none is ever added.
 */
const LONG_FUNCTIONS_LEFT = new Set<string>([]);

const webDir = fileURLToPath(new URL('..', import.meta.url));
const repoDir = join(webDir, '..');

/** The files under `dirs` (relative to `cwd`) git tracks or would track, matching `pattern`. */
function knownFiles(cwd: string, dirs: string[], pattern: RegExp): string[] {
  const out = execFileSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard', '--', ...dirs], { cwd, encoding: 'utf8' });
  return [...new Set(out.split('\0'))].filter((f) => f !== '' && pattern.test(f)).sort();
}

const lineCount = (text: string) => text.split('\n').length - (text.endsWith('\n') ? 1 : 0);

function longFiles(cwd: string, files: string[]): string[] {
  return files.flatMap((f) => {
    const n = lineCount(readFileSync(join(cwd, f), 'utf8'));
    return n > MAX_FILE_LINES ? [`${f}: ${n} lines`] : [];
  });
}

interface LongFunction { name: string; where: string; lines: number }

/** Functions of one module longer than the limit: declarations, arrows, function expressions and methods. */
function longFunctions(file: string, text: string, limit = MAX_FUNCTION_LINES): LongFunction[] {
  const src = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true);
  const out: LongFunction[] = [];
  const visit = (n: ts.Node) => {
    if (ts.isFunctionDeclaration(n) || ts.isArrowFunction(n) || ts.isFunctionExpression(n) || ts.isMethodDeclaration(n)) {
      const first = src.getLineAndCharacterOfPosition(n.getStart()).line;
      const last = src.getLineAndCharacterOfPosition(n.getEnd()).line;
      const lines = last - first + 1;
      if (lines > limit) out.push({ name: functionName(n), where: `${file}:${first + 1}`, lines });
    }
    ts.forEachChild(n, visit);
  };
  visit(src);
  return out;
}

/** A function's own name, else the name of what holds it (a variable, property or parameter), else "?". */
function functionName(n: ts.Node): string {
  const own = (n as { name?: ts.Node }).name;
  if (own) return own.getText();
  const holder = (n.parent as { name?: ts.Node } | undefined)?.name;
  return holder ? holder.getText() : '?';
}

const pageModules = knownFiles(webDir, ['src'], /\.tsx?$/).filter((f) => !/\.test\.tsx?$/.test(f));
const pageFunctions = pageModules.flatMap((f) => longFunctions(f, readFileSync(join(webDir, f), 'utf8')));

describe('sizes', () => {
  it('finds the sources', () => {
    expect(pageModules.length).toBeGreaterThan(100);
    expect(knownFiles(repoDir, ['src', 'libs'], /\.(c|cc|cpp|h|hpp|inc)$/).length).toBeGreaterThan(100);
  });

  it('measures functions as written, nested ones on their own', () => {
    const body = (n: number) => Array.from({ length: n }, (_, i) => `  const v${i} = ${i};`).join('\n');
    const text = `export function outer() {\n${body(100)}\n  const inner = () => {\n${body(149)}\n  };\n  return inner;\n}\n`;
    expect(longFunctions('x.ts', text).map((f) => [f.name, f.lines])).toEqual([['outer', 254], ['inner', 151]]);
    expect(longFunctions('x.ts', text, 300)).toEqual([]);
  });

  it(`no page module is longer than ${MAX_FILE_LINES} lines`, () => {
    expect(longFiles(webDir, pageModules)).toEqual([]);
  });

  it(`no back-end or reader source file is longer than ${MAX_FILE_LINES} lines`, () => {
    expect(longFiles(repoDir, knownFiles(repoDir, ['src', 'libs'], /\.(c|cc|cpp|h|hpp|inc)$/))).toEqual([]);
  });

  it(`no page function is longer than ${MAX_FUNCTION_LINES} lines, but those still being split`, () => {
    const offenders = pageFunctions.filter((f) => !LONG_FUNCTIONS_LEFT.has(f.name)).map((f) => `${f.where} ${f.name}: ${f.lines} lines`);
    expect(offenders).toEqual([]);
  });

  it('every name still allowed to be long is a long function (a split one leaves the list)', () => {
    const long = new Set(pageFunctions.map((f) => f.name));
    expect([...LONG_FUNCTIONS_LEFT].filter((name) => !long.has(name))).toEqual([]);
  });
});
