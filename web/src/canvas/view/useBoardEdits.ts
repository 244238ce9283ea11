// What the toolbar and the objects' own fields change on the board: tidying
// and resetting the cards, new notes and groups, alignment, labels, note
// text and colours.
import { type Dispatch, type SetStateAction, useCallback, useMemo } from 'react';
import { t } from '../../i18n/lang';
import { liveCardsMayClose } from '../live';
import { newObjectId } from '../model/ids';
import type { Box } from '../model/types';
import { type BoardCore, livePaths, selectedCards } from './boardCore';
import { type AlignAction, addGroup, alignCards, labelEdge, packCards, resetCards, setColor } from './edits';
import type { ObjectEdits } from './Objects';
import { boardSettings } from './settings';
import type { ToolId } from './Toolbar';
import { BUTTON_STEP, toBoard } from './viewport';

interface ToolDeps {
  fit(): void;
  zoomBy(factor: number): void;
  setPenActive: Dispatch<SetStateAction<boolean>>;
}

/** The box of the given size at the middle of what the board shows. */
function centreBox(core: BoardCore, w: number, h: number): Box {
  const el = core.view.board.current;
  const c = toBoard(core.view.live.current, (el?.clientWidth ?? 0) / 2, (el?.clientHeight ?? 0) / 2);
  return { x: c.x - w / 2, y: c.y - h / 2, w, h };
}

/** The layout changes: tidying the selected cards (or all) and resetting every card to the grid. */
export function layoutActions(core: BoardCore) {
  const { doc, now } = core;
  return {
    tidySelected() {
      const list = now.current.sel.cards.size > 0 ? selectedCards(now.current) : now.current.cards;
      doc.change((c) => packCards(c, list, boardSettings().gap));
      core.focusBoard();
    },
    resetLayout() {
      if (!liveCardsMayClose(livePaths(now.current))) return;
      doc.change((c) => resetCards(c, now.current.cards, boardSettings().gap, now.current.natural));
      core.requestFit();
    },
  };
}

export function useBoardEdits(core: BoardCore, tools: ToolDeps) {
  const { doc, now, setUi } = core;
  const layout = layoutActions(core);

  const addNote = () => {
    const id = newObjectId('note');
    doc.change((c) => ({ ...c, notes: [...c.notes, { id, text: '', ...centreBox(core, 200, 120) }] }));
    setUi((u) => ({ ...u, focusNote: id }));
  };
  const addGroupNow = () => {
    const id = newObjectId('grp');
    const selected = selectedCards(now.current);
    doc.change((c) => addGroup(c, id, t('그룹', 'Group'), selected, centreBox(core, 300, 200)));
    setUi((u) => ({ ...u, editing: { kind: 'group', id } }));
  };

  const runTool = (id: ToolId) => {
    if (id === 'zoom-in') tools.zoomBy(BUTTON_STEP);
    else if (id === 'zoom-out') tools.zoomBy(1 / BUTTON_STEP);
    else if (id === 'fit') tools.fit();
    else if (id === 'pack') layout.tidySelected();
    else if (id === 'reset') layout.resetLayout();
    else if (id === 'undo') doc.undo();
    else if (id === 'redo') doc.redo();
    else if (id === 'note') addNote();
    else if (id === 'group') addGroupNow();
    else if (id === 'draw') tools.setPenActive((on) => !on);
    else if (id === 'up') core.props.current.onUp();
  };

  const align = (how: AlignAction) => doc.change((c) => alignCards(c, selectedCards(now.current), how));
  const edits = useMemo(() => objectEdits(core), []);

  const pickColor = useCallback((color: string | null) => {
    const target = now.current.ui.colors;
    if (!target) return;
    doc.setContent(setColor(doc.contentRef.current, target.id, color));
    doc.markDirty();
    setUi((u) => (u.colors ? { ...u, colors: { ...u.colors, color: color ?? undefined } } : u));
  }, []);
  const closeColors = useCallback(() => setUi((u) => ({ ...u, colors: null })), []);

  return { runTool, align, edits, pickColor, closeColors, layout };
}

/** The edits the objects make in their own fields: group and connector labels, note text. */
function objectEdits(core: BoardCore): ObjectEdits & { edgeLabel(id: string, text: string | null): void } {
  const { doc, now, setUi } = core;
  return {
    groupLabel(id, text) {
      setUi((u) => ({ ...u, editing: null }));
      const g = doc.contentRef.current.groups.find((x) => x.id === id);
      if (text === null || !g || text === g.label) return;
      doc.change((c) => ({ ...c, groups: c.groups.map((x) => (x.id === id ? { ...x, label: text } : x)) }));
    },
    noteFocus(id) {
      // A note just added took its snapshot when it was made.
      if (now.current.ui.focusNote !== id) doc.pushUndo(doc.contentRef.current);
      setUi((u) => (u.focusNote === null ? u : { ...u, focusNote: null }));
    },
    noteText(id, text) {
      const c = doc.contentRef.current;
      doc.setContent({ ...c, notes: c.notes.map((n) => (n.id === id ? { ...n, text } : n)) });
      doc.markDirty();
    },
    noteBlur() {},
    edgeLabel(id, text) {
      setUi((u) => ({ ...u, editing: null }));
      if (text === null) return;
      const before = doc.contentRef.current;
      const after = labelEdge(before, id, text);
      const was = before.edges.find((e) => e.id === id)?.label ?? '';
      if (was !== text.trim()) doc.change(() => after);
    },
  };
}
