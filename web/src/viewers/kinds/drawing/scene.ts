// A drawing file as the drawing component takes it: elements, state and
// pictures; missing parts are empty, and a blank file is an empty drawing.
// What the component would fetch or run from a file is taken out here: web
// pages embedded in frames (a link, or markup the file carries), pictures
// whose data is an address rather than data, and colours that are not plain
// colours (the picture export writes them into SVG attributes).
import { plainColour } from '../../../theme/plainColour';

export const DRAWING_READ = 16_777_216;

type Obj = Record<string, unknown>;
const FRAMED = new Set(['iframe', 'embeddable']);

export interface Scene {
  elements: readonly unknown[];
  appState: Record<string, unknown>;
  files: Record<string, unknown>;
}

/** The scene of a file's text; throws when the text is not a JSON object. */
export function sceneOf(text: string): Scene {
  if (text.trim() === '') return { elements: [], appState: {}, files: {} };
  const data: unknown = JSON.parse(text);
  if (!data || typeof data !== 'object' || Array.isArray(data)) throw new Error('not a drawing');
  const d = data as Record<string, unknown>;
  const obj = (v: unknown) => (v && typeof v === 'object' && !Array.isArray(v) ? v as Record<string, unknown> : {});
  const appState = { ...obj(d.appState) };
  delete appState.collaborators;
  if (appState.viewBackgroundColor !== undefined && plainColour(appState.viewBackgroundColor) === undefined) delete appState.viewBackgroundColor;
  const elements = Array.isArray(d.elements) ? d.elements.map(inertElement) : [];
  return { elements, appState, files: carriedFiles(obj(d.files)) };
}

/** An element that loads nothing: frames lose their page and markup, colours must be plain. */
function inertElement(value: unknown): unknown {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return value;
  const el = { ...(value as Obj) };
  if (FRAMED.has(String(el.type))) {
    el.link = null;
    delete el.customData;
  }
  if (el.strokeColor !== undefined && plainColour(el.strokeColor) === undefined) el.strokeColor = '#1e1e1e';
  if (el.backgroundColor !== undefined && plainColour(el.backgroundColor) === undefined) el.backgroundColor = 'transparent';
  return el;
}

/** Picture files whose data the drawing carries (a data: URL); ones that name an address are left out. */
function carriedFiles(files: Obj): Obj {
  const out: Obj = {};
  for (const [id, file] of Object.entries(files)) {
    const dataURL = file && typeof file === 'object' ? (file as Obj).dataURL : undefined;
    if (typeof dataURL === 'string' && /^data:/i.test(dataURL.trim())) out[id] = file;
  }
  return out;
}
