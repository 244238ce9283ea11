// The actions of the board each panel shows (none while a panel shows no
// board): the context menu's "Canvas" submenu runs them.
import type { BoardActions } from '../../canvas/view/types';
import type { Side } from '../types';

const shown: [BoardActions | null, BoardActions | null] = [null, null];

export function setCanvasActions(side: Side, actions: BoardActions | null): void {
  shown[side] = actions;
}

export function canvasActionsOf(side: Side): BoardActions | null {
  return shown[side];
}

/** The panel may leave its folder: no board shown, or its unsaved live editors may go. */
export function boardMayLeave(side: Side): boolean {
  return shown[side]?.mayLeave() ?? true;
}
