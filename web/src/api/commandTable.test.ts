// @vitest-environment node
// The back end's command table and the page's command table must agree: each
// command's argument names, their order and which may be missing. The C++ side
// is read from its table file (name and argument columns only); the argument
// types of `CommandArgs` are read from the source with the TypeScript parser.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';
import { COMMAND_KEYS } from './commands';

interface NativeArg {
  name: string;
  type: string;
  optional: boolean;
}

const tableFile = fileURLToPath(new URL('../../../src/app/command_table.inc', import.meta.url));
const commandsFile = fileURLToPath(new URL('./commands.ts', import.meta.url));

/** `BM_COMMAND(name, kind, runs on, "key:type,...", ...)` rows: the name and the argument column. */
function nativeCommands(): Map<string, NativeArg[]> {
  const rows = new Map<string, NativeArg[]>();
  for (const line of readFileSync(tableFile, 'utf8').split('\n')) {
    const m = /^BM_COMMAND\(\s*(\w+)\s*,[^,]*,[^,]*,\s*"([^"]*)"/.exec(line);
    if (!m) continue;
    const args = m[2] === '' ? [] : m[2].split(',').map((spec) => {
      const [name, raw] = spec.split(':');
      const optional = raw.endsWith('?');
      return { name, type: optional ? raw.slice(0, -1) : raw, optional };
    });
    rows.set(m[1], args);
  }
  return rows;
}

/** The TypeScript spelling of a table type, as `CommandArgs` writes it. */
function tsType(native: string): string {
  if (native.startsWith('[') && native.endsWith(']')) return `${tsType(native.slice(1, -1))}[]`;
  if (native === 'string') return 'string';
  if (native === 'bool') return 'boolean';
  if (/^[ui](8|16|32|64)$/.test(native)) return 'number';
  return native;
}

interface PageArg {
  name: string;
  type: string;
  optional: boolean;
}

/** `CommandArgs` from the source: command → its members in written order. */
function pageArgTypes(): Map<string, PageArg[]> {
  const source = ts.createSourceFile(commandsFile, readFileSync(commandsFile, 'utf8'), ts.ScriptTarget.ES2022, true);
  const out = new Map<string, PageArg[]>();
  source.forEachChild((node) => {
    if (!ts.isInterfaceDeclaration(node) || node.name.text !== 'CommandArgs') return;
    for (const member of node.members) {
      if (!ts.isPropertySignature(member) || !member.type) continue;
      const command = member.name.getText(source);
      const type = member.type;
      if (!ts.isTypeLiteralNode(type)) {
        out.set(command, type.getText(source) === 'Record<string, never>' ? [] : [{ name: '?', type: type.getText(source), optional: false }]);
        continue;
      }
      out.set(command, type.members.filter(ts.isPropertySignature).map((m) => ({
        name: m.name.getText(source),
        type: m.type ? m.type.getText(source) : '',
        optional: !!m.questionToken,
      })));
    }
  });
  return out;
}

const native = nativeCommands();
const page = pageArgTypes();

describe('the page and the back end name the same commands', () => {
  it('every command of the table is in COMMAND_KEYS and the other way round', () => {
    expect(native.size).toBeGreaterThan(100);
    expect([...Object.keys(COMMAND_KEYS)].sort()).toEqual([...native.keys()].sort());
  });

  it('CommandArgs has a member for each command', () => {
    expect([...page.keys()].sort()).toEqual([...native.keys()].sort());
  });
});

describe.each([...native.keys()])('%s', (name) => {
  const args = native.get(name)!;

  it('takes the same argument keys in the same order', () => {
    const keys = (COMMAND_KEYS as Record<string, readonly string[]>)[name];
    expect(keys).toEqual(args.map((a) => a.name));
  });

  it('types its arguments as the table does, optional exactly where the table allows a missing value', () => {
    const want = args.map((a) => ({ name: a.name, type: a.optional ? `${tsType(a.type)} | null` : tsType(a.type), optional: a.optional }));
    expect(page.get(name)).toEqual(want);
  });
});
