// A panel in canvas mode: the folder's board, its code loaded on first use.
// The panel keeps the listing, cursor and selection; the board tells it what
// the user did and registers its actions for the context menu.
import { memo, useEffect, useMemo } from 'react';
import { lazyView } from '../../app/lazyView';
import type { CanvasViewProps } from '../../canvas/view/types';
import { t } from '../../i18n/lang';
import { useOps } from '../ops/OpsRoot';
import { setAt } from '../services/store';
import type { Row, Side } from '../types';
import { setCanvasActions } from './canvasActions';
import type { GridInfo } from '../list/geometry';
import type { PanelState } from './panelState';

const CanvasView = lazyView<CanvasViewProps>(() => import('../../canvas/view/CanvasView'), <div className="loading">{t('불러오는 중…', 'Loading…')}</div>);

/** The keys' steps over a board: one card across, ten a page. */
const CANVAS_GRID: GridInfo = { cross: 1, page: 10 };

export const CanvasPanel = memo(function CanvasPanel({ side, state, rows, active, onGrid }: {
  side: Side; state: PanelState; rows: Row[]; active: boolean; onGrid(info: GridInfo): void;
}) {
  const { ops, win } = useOps();
  useEffect(() => onGrid(CANVAS_GRID), [onGrid]);
  const ctl = win.ctl;
  const calls = useMemo(() => {
    const update = (f: (p: PanelState) => PanelState) => setAt(win.panels, side, f);
    return {
      onCursor: (i: number) => ctl.setCursor(side, i),
      onOpen: (entry: Row) => ctl.openRow(side, entry),
      onToggleSelect: (name: string) => ctl.toggleSelected(side, name),
      onSelectMany: (names: string[], additive: boolean) =>
        update((p) => ({ ...p, selected: additive ? new Set([...p.selected, ...names]) : new Set(names) })),
      onClearSelect: () => update((p) => (p.selected.size === 0 ? p : { ...p, selected: new Set() })),
      onUp: () => ctl.goUp(side),
      onRegisterActions: (a: Parameters<typeof setCanvasActions>[1]) => setCanvasActions(side, a),
      onNotice: (text: string, kind: 'ok' | 'error' | 'info') => ops.showToast(text, kind),
    };
  }, [ctl, ops, side]);
  const onRowContext = (entry: Row | null, x: number, y: number, shift: boolean, ctrl: boolean) => {
    const index = entry ? rows.indexOf(entry) : -1;
    if (index >= 0) ops.rowMenuAt(side, index, x, y, { shift, ctrl });
    else ops.backgroundMenuAt(side, x, y, { shift, ctrl });
  };
  return (
    <CanvasView key={side} cwd={state.cwd} rows={rows} state={state} isActive={active} {...calls} onRowContext={onRowContext} />
  );
});
