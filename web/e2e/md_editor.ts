// The Markdown editor as the browser tests read it: its whole text from the
// editor's own state (the live preview hides markup in the page).
import type { Locator } from 'playwright-core';

export async function editorText(scope: Locator): Promise<string> {
  return scope.evaluate((el) => {
    const content = (el.matches('.cm-content') ? el : el.querySelector('.cm-content')) as unknown as
      { cmTile?: { root?: { view?: { state: { doc: { toString(): string } } } } } } | null;
    return content?.cmTile?.root?.view?.state.doc.toString() ?? '';
  });
}
