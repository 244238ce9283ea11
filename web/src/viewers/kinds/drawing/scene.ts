// A drawing file as the drawing component takes it: elements, state and
// pictures; missing parts are empty, and a blank file is an empty drawing.
export const DRAWING_READ = 16_777_216;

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
  return { elements: Array.isArray(d.elements) ? d.elements : [], appState, files: obj(d.files) };
}
