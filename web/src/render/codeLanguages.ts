// The colouring of a file by its extension; each language loads on first use.
import type { Extension } from '@codemirror/state';

type Loader = () => Promise<Extension>;

const JS: Loader = () => import('@codemirror/lang-javascript').then((m) => m.javascript({ jsx: true }));
const MARKDOWN: Loader = () => import('@codemirror/lang-markdown').then((m) => m.markdown());
const CPP: Loader = () => import('@codemirror/lang-cpp').then((m) => m.cpp());
const XML: Loader = () => import('@codemirror/lang-xml').then((m) => m.xml());
const CSS: Loader = () => import('@codemirror/lang-css').then((m) => m.css());
const INI: Loader = () => import('./iniLanguage').then((m) => m.iniLanguage);

const BY_EXT: Record<string, Loader> = {
  json: () => import('@codemirror/lang-json').then((m) => m.json()),
  md: MARKDOWN, markdown: MARKDOWN, mkd: MARKDOWN, mdown: MARKDOWN, mdx: MARKDOWN,
  js: JS, jsx: JS, mjs: JS, cjs: JS,
  ts: () => import('@codemirror/lang-javascript').then((m) => m.javascript({ typescript: true })),
  tsx: () => import('@codemirror/lang-javascript').then((m) => m.javascript({ typescript: true, jsx: true })),
  html: () => import('@codemirror/lang-html').then((m) => m.html()),
  htm: () => import('@codemirror/lang-html').then((m) => m.html()),
  css: CSS, scss: CSS,
  xml: XML, svg: XML,
  py: () => import('@codemirror/lang-python').then((m) => m.python()),
  rs: () => import('@codemirror/lang-rust').then((m) => m.rust()),
  yml: () => import('@codemirror/lang-yaml').then((m) => m.yaml()),
  yaml: () => import('@codemirror/lang-yaml').then((m) => m.yaml()),
  c: CPP, h: CPP, cpp: CPP, hpp: CPP, cc: CPP, cxx: CPP,
  sql: () => import('@codemirror/lang-sql').then((m) => m.sql()),
  ini: INI, cfg: INI, conf: INI, properties: INI, env: INI,
};

/** The language of an extension (lower-cased); none for the rest. */
export function languageFor(ext: string): Promise<Extension> {
  const load = BY_EXT[ext.toLowerCase()];
  return load ? load().catch(() => []) : Promise.resolve([]);
}

export const iniMode: Loader = INI;
