// One running search per dialog: every change of the fields replaces it after
// a short pause; only events of the current search id are taken.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { useEvent } from '../../api/events';
import { newSearchId } from '../../api/ids';
import { errorText } from '../services/toasts';
import { type SearchFields, planSearch, searchDelay } from './filters';
import type { SearchHit } from './hits';

export type SearchStatus = 'idle' | 'invalid' | 'searching' | 'done';

export interface SearchDone {
  total: number;
  truncated: boolean;
  elapsedMs: number;
}

export interface SearchState {
  status: SearchStatus;
  hits: SearchHit[];
  done: SearchDone | null;
  error: string;
}

const cancel = (id: string | null) => {
  if (id) api.searchCancel(id).catch(() => undefined);
};

export function useSearch(root: string, fields: SearchFields): SearchState & { stop(): void } {
  const [state, setState] = useState<SearchState>({ status: 'idle', hits: [], done: null, error: '' });
  const current = useRef<string | null>(null);

  useEffect(() => {
    const timer = setTimeout(() => {
      cancel(current.current);
      current.current = null;
      const plan = planSearch(fields, Date.now());
      if (plan.kind !== 'search') {
        setState({ status: plan.kind, hits: [], done: null, error: '' });
        return;
      }
      const id = newSearchId();
      current.current = id;
      setState({ status: 'searching', hits: [], done: null, error: '' });
      api.searchStart(id, root, plan.opts).catch((e) => {
        if (current.current === id) setState({ status: 'invalid', hits: [], done: null, error: errorText(e) });
      });
    }, searchDelay(fields));
    return () => clearTimeout(timer);
  }, [root, fields]);

  useEffect(() => () => cancel(current.current), []);

  useEvent('search-hit', (p) => {
    if (p.searchId !== current.current || p.hits.length === 0) return;
    setState((s) => ({ ...s, hits: [...s.hits, ...(p.hits as SearchHit[])] }));
  });
  useEvent('search-done', (p) => {
    if (p.searchId !== current.current) return;
    setState((s) => ({ ...s, status: 'done', done: { total: p.total, truncated: p.truncated, elapsedMs: p.elapsedMs } }));
  });

  return {
    ...state,
    stop: () => {
      cancel(current.current);
      current.current = null;
    },
  };
}
