// The answer of a tile's maker: known at once when remembered, else arriving
// later; an answer for a tile already removed (or showing another file) is ignored.
import { useEffect, useState } from 'react';

export function useAnswer<T>(key: string, cached: () => T | undefined, load: () => Promise<T>): T | undefined {
  const [answer, setAnswer] = useState<{ key: string; value: T | undefined }>(() => ({ key, value: cached() }));
  useEffect(() => {
    let live = true;
    const known = cached();
    if (known !== undefined) setAnswer({ key, value: known });
    else {
      setAnswer({ key, value: undefined });
      load().then((value) => live && setAnswer({ key, value }), () => live && setAnswer({ key, value: undefined }));
    }
    return () => {
      live = false;
    };
  }, [key]);
  return answer.key === key ? answer.value : undefined;
}
