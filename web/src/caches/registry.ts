// Memory caches of the page that one call empties together.

export interface Clearable { clear(): void }

const caches = new Set<Clearable>();

export function registerCache(c: Clearable): () => void {
  caches.add(c);
  return () => caches.delete(c);
}

export function clearAllCaches(): void {
  for (const c of caches) c.clear();
}
