// The page's side of the wire contract, made from the back end's own tables:
// src/app/command_table.inc (one BM_COMMAND row per command), every
// src/<module>/records.inc (one BM_RECORD row per record a command reads) and
// every src/<module>/replies.inc (one BM_REPLY row per record the back end
// answers with; the back end writes those records from the same rows, see
// src/base/wire_record.h). `writeCommandTypes` writes
// web/src/api/commandTable.gen.ts; the page build, the type check and the unit
// tests run it first, so a row that changes its arguments or its answer breaks
// the page's type check wherever a call no longer fits.
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = join(here, '..', '..');
export const generatedFile = join(here, '..', 'src', 'api', 'commandTable.gen.ts');

/** The one shape the reader knows besides records (base/arg_reader.cpp). */
const BUILT_IN = { Resize: "{ mode: 'none'; value?: null } | { mode: 'percent' | 'max'; value: number }" };

/** Splits at `sep` outside brackets and quotes (double, and single for the texts of a reply's type). */
function splitTopLevel(text, sep) {
  const parts = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote && c === '\\') i++;
    else if (quote) quote = c === quote ? '' : quote;
    else if (c === '"' || c === "'") quote = c;
    else if (c === '[') depth++;
    else if (c === ']') depth--;
    else if (depth === 0 && c === sep) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  if (start < text.length) parts.push(text.slice(start));
  return parts;
}

/** "key:type?=default,…" as the reader takes it: key, type, may be null, may be left out. */
export function parseSpecs(specs) {
  if (specs === '') return [];
  return splitTopLevel(specs, ',').map((part) => {
    const colon = part.indexOf(':');
    let type = part.slice(colon + 1);
    const eq = type.indexOf('=');
    const hasDefault = eq >= 0;
    if (hasDefault) type = type.slice(0, eq);
    const nullable = type.endsWith('?');
    if (nullable) type = type.slice(0, -1);
    return { key: part.slice(0, colon), type, nullable, omissible: nullable || hasDefault };
  });
}

/**
 * "key:type?,key?:type", as the back end writes an answer: key, type, may be
 * null ('?' after the type), may be left out ('?' after the key).
 */
export function parseReplySpecs(specs) {
  if (specs === '') return [];
  return splitTopLevel(specs, ',').map((part) => {
    const colon = part.indexOf(':');
    let key = part.slice(0, colon);
    let type = part.slice(colon + 1);
    const omissible = key.endsWith('?');
    if (omissible) key = key.slice(0, -1);
    const nullable = type.endsWith('?');
    if (nullable) type = type.slice(0, -1);
    return { key, type, nullable, omissible };
  });
}

/** The C string literal of a row, unescaped. */
function unquote(literal) {
  return JSON.parse(literal);
}

const COMMAND_ROW = /^BM_COMMAND\(\s*(\w+)\s*,[^,]*,[^,]*,\s*("(?:[^"\\]|\\.)*")/;
const RECORD_ROW = /^BM_RECORD\(\s*(\w+)\s*,\s*("(?:[^"\\]|\\.)*")\s*\)/;
const REPLY_ROW = /^BM_REPLY\(\s*(\w+)\s*,\s*("(?:[^"\\]|\\.)*")\s*\)/;

/** Rows of a table file: name, spec string, and the comment lines right above the row. */
function rows(text, pattern) {
  const out = [];
  let comment = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    const m = pattern.exec(line);
    if (m) out.push({ name: m[1], specs: unquote(m[2]), comment });
    comment = line.startsWith('//') ? [...comment, line.replace(/^\/\/ ?/, '')] : [];
  }
  return out;
}

export function commandRows(text) {
  return rows(text, COMMAND_ROW).map((r) => ({ name: r.name, args: parseSpecs(r.specs) }));
}

export function recordRows(text) {
  return rows(text, RECORD_ROW).map((r) => ({ name: r.name, fields: parseSpecs(r.specs), comment: [] }));
}

export function replyRows(text) {
  return rows(text, REPLY_ROW).map((r) => ({ name: r.name, fields: parseReplySpecs(r.specs), comment: r.comment, reply: true }));
}

/** Every module folder's records.inc and replies.inc under src/, as one text a folder (sorted, so the output is stable). */
export function readRecordFiles(root = repoRoot) {
  const src = join(root, 'src');
  const files = (folder) => ['records.inc', 'replies.inc'].map((f) => join(src, folder, f)).filter((f) => existsSync(f));
  return readdirSync(src, { withFileTypes: true })
    .filter((d) => d.isDirectory() && files(d.name).length > 0)
    .map((d) => d.name)
    .sort()
    .map((folder) => ({ folder, text: files(folder).map((f) => readFileSync(f, 'utf8')).join('\n') }));
}

/** The TypeScript spelling of one alternative of a reply's type beyond the readers' own. */
function replyOnlyType(type) {
  if (type === 'json') return 'unknown';
  if (/^'[^'\\]*'$/.test(type)) return type;
  return null;
}

/** The TypeScript spelling of a table type; throws on a type nobody declares. */
function tsType(type, known, reply = false) {
  const alternatives = reply ? splitTopLevel(type, '|') : [type];
  if (alternatives.length > 1) return alternatives.map((t) => tsType(t, known, reply)).join(' | ');
  if (type.startsWith('[') && type.endsWith(']')) {
    const inner = tsType(type.slice(1, -1), known, reply);
    return /[|{]/.test(inner) ? `(${inner})[]` : `${inner}[]`;
  }
  if (type === 'string') return 'string';
  if (type === 'bool') return 'boolean';
  if (type === 'f64' || /^[ui](8|16|32|64)$/.test(type)) return 'number';
  if (type in BUILT_IN || known.has(type)) return type;
  if (reply && replyOnlyType(type) !== null) return replyOnlyType(type);
  throw new Error(`unknown ${reply ? 'answer' : 'argument'} type ${type}`);
}

function members(specs, known, reply = false) {
  const parts = specs.map((s) => {
    const type = tsType(s.type, known, reply);
    return `${s.key}${s.omissible ? '?' : ''}: ${s.nullable ? `${type} | null` : type}`;
  });
  return parts.length === 0 ? 'Record<string, never>' : `{ ${parts.join('; ')} }`;
}

function docComment(lines) {
  if (lines.length === 0) return [];
  if (lines.length === 1) return [`/** ${lines[0]} */`];
  return ['/**', ...lines.map((l) => (l === '' ? ' *' : ` * ${l}`)), ' */'];
}

/** The generated module's text. */
export function commandTypesSource(tableText, recordFiles) {
  const records = [];
  const seen = new Map();
  for (const { folder, text } of recordFiles) {
    for (const record of [...recordRows(text), ...replyRows(text)]) {
      if (seen.has(record.name)) throw new Error(`record ${record.name} declared by ${seen.get(record.name)} and ${folder}`);
      seen.set(record.name, folder);
      records.push({ ...record, folder });
    }
  }
  const known = new Set(seen.keys());
  const commands = commandRows(tableText);
  const out = [
    '// Generated by web/scripts/commandTypes.mjs from src/app/command_table.inc,',
    '// src/*/records.inc and src/*/replies.inc. Do not edit: change the rows and build again.',
    '',
    '/** The records commands read, as their modules declare them. */',
  ];
  for (const [name, shape] of Object.entries(BUILT_IN)) out.push(`export type ${name} = ${shape}; // the reader's own shape`);
  const byName = (a, b) => a.name.localeCompare(b.name);
  for (const r of records.filter((x) => !x.reply).sort(byName)) {
    out.push(`export type ${r.name} = ${members(r.fields, known)}; // ${r.folder}`);
  }
  out.push('', '/** The records the back end answers with, as their modules write them. */');
  for (const r of records.filter((x) => x.reply).sort(byName)) {
    out.push(...docComment(r.comment));
    out.push(`export type ${r.name} = ${members(r.fields, known, true)}; // ${r.folder}`);
  }
  out.push('', '/** Each command\'s argument keys in the order the dispatcher takes them. */', 'export const COMMAND_KEYS = {');
  for (const c of commands) out.push(`  ${c.name}: [${c.args.map((a) => `'${a.key}'`).join(', ')}],`);
  out.push('} as const;', '', 'export type CommandName = keyof typeof COMMAND_KEYS;', '');
  out.push('/** Argument object of each command; optional keys are the ones that may be absent or null. */');
  out.push('export interface CommandArgs {');
  for (const c of commands) out.push(`  ${c.name}: ${members(c.args, known)};`);
  out.push('}', '');
  return out.join('\n');
}

/** The generated module's text as the tables of the tree at `root` make it. */
export function currentSource(root = repoRoot) {
  const table = readFileSync(join(root, 'src', 'app', 'command_table.inc'), 'utf8');
  return commandTypesSource(table, readRecordFiles(root));
}

/** Writes the generated module when its text changed (so watchers stay quiet). */
export function writeCommandTypes(root = repoRoot, target = generatedFile) {
  const text = currentSource(root);
  const old = existsSync(target) ? readFileSync(target, 'utf8') : null;
  if (old !== text) writeFileSync(target, text);
  return target;
}

/** Whether the generated module on disk is what the tables make now. */
export function commandTypesCurrent(root = repoRoot, target = generatedFile) {
  return existsSync(target) && readFileSync(target, 'utf8') === currentSource(root);
}

// `--check` writes nothing and fails when the generated module is stale.
if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  if (!process.argv.includes('--check')) writeCommandTypes();
  else if (!commandTypesCurrent()) {
    console.error(`${generatedFile} is not what the command table and the record rows make: build the page again`);
    process.exit(1);
  }
}
