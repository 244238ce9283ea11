// A value with a getter and an updater: what the controller reads and writes.
// The window binds them to React state; tests bind them to plain variables.

export interface Store<T> {
  get(): T;
  set(f: (prev: T) => T): void;
}

export function memoryStore<T>(initial: T): Store<T> & { value: T } {
  const s = {
    value: initial,
    get: () => s.value,
    set: (f: (prev: T) => T) => {
      s.value = f(s.value);
    },
  };
  return s;
}

export function setAt<T>(store: Store<[T, T]>, side: 0 | 1, f: (prev: T) => T): void {
  store.set((pair) => {
    const next = f(pair[side]);
    if (next === pair[side]) return pair;
    return side === 0 ? [next, pair[1]] : [pair[0], next];
  });
}
