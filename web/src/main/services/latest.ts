import { useCallback, useRef, useState } from 'react';

/**
 * State whose latest value async work can read at any time: updates go to a
 * ref at once and then to React, so two quick updates never see stale data.
 */
export function useLatest<T>(initial: T | (() => T)): [T, { readonly current: T }, (f: (prev: T) => T) => void] {
  const [value, setValue] = useState(initial);
  const ref = useRef(value);
  const update = useCallback((f: (prev: T) => T) => {
    const next = f(ref.current);
    if (next === ref.current) return;
    ref.current = next;
    setValue(next);
  }, []);
  return [value, ref, update];
}
