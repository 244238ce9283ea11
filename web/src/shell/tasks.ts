/** Resolves in a task of its own, once the page has had its turn to draw and answer input. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
