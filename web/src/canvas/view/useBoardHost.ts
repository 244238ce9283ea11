// The board's actions handed to the host (its context menu and the panel's
// leave check), registered once and always running the latest layout steps.
import { useEffect, useMemo, useRef } from 'react';
import { liveCardsMayClose } from '../live';
import { type BoardCore, livePaths } from './boardCore';
import { boardExports } from './exports';
import { boardSettings } from './settings';
import type { BoardActions } from './types';

interface LayoutSteps {
  tidySelected(): void;
  resetLayout(): void;
}

export function useBoardHost(core: BoardCore, layout: LayoutSteps) {
  const { doc, now, props, view } = core;
  const exportsOf = useMemo(() => boardExports(() => ({
    dir: props.current.cwd,
    cards: now.current.cards.map((c) => ({ key: c.key, name: c.row.name, path: c.row.path, isDir: c.row.isDir, box: c.box })),
    groups: doc.contentRef.current.groups,
    notes: doc.contentRef.current.notes,
    edges: doc.contentRef.current.edges,
    draws: doc.contentRef.current.draws,
    selectedKeys: now.current.sel.cards,
    selectedGroups: now.current.sel.groups,
    edgeStyle: boardSettings().edgeStyle,
    boardEl: view.board.current,
  })), []);

  const latest = useRef(layout);
  latest.current = layout;
  useEffect(() => {
    const register = props.current.onRegisterActions;
    if (!register) return;
    const actions: BoardActions = {
      tidySelected: () => latest.current.tidySelected(),
      resetLayout: () => latest.current.resetLayout(),
      mayLeave: () => liveCardsMayClose(livePaths(now.current)),
      ...exportsOf,
    };
    register(actions);
    return () => register(null);
  }, []);
}
