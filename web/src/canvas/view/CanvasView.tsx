// A folder as a free board: every entry a card at its own place, with group
// frames, notes, connectors and drawings, kept in the folder's document.
// The host owns the listing, the cursor and the selection of cards; the
// board owns everything else. Panning and zooming move the scene alone;
// cards are memoised and only those near the view are drawn.
import { t } from '../../i18n/lang';
import { type CardInfo, cardScale } from './cards';
import { Card } from './Card';
import { DRAW_MARGIN, NEAR_MARGIN, detailOf, inView } from './culling';
import { Edges } from './Edges';
import { GroupBox, NoteBox } from './Objects';
import { AlignBar, ColorPopup, Toolbar } from './Toolbar';
import type { CanvasViewProps } from './types';
import { useBoard } from './useBoard';
import './canvas.css';

export type { BoardActions, CanvasViewProps } from './types';

export default function CanvasView(props: CanvasViewProps) {
  const b = useBoard(props);
  const { view, doc, tr, ui } = b;
  const settled = view.settled;

  // Cards: moved or resized ones follow the gesture; the others keep their props (and skip rendering).
  const drawn: CardInfo[] = [];
  for (const c of b.cards) {
    const moving = tr.drag?.set.cards.has(c.key) || tr.resize?.has(`card:${c.key}`) || (c.live && b.slots.keepLive?.(c.row.path));
    if (moving || inView(c.box, settled, view.size, DRAW_MARGIN)) drawn.push(c);
  }
  const cursorKey = b.cursorKey;
  const cards = drawn.map((c) => {
    const over = tr.resize?.get(`card:${c.key}`);
    const dragged = tr.drag?.set.cards.has(c.key) ? tr.drag : null;
    const box = over ?? c.box;
    const expanded = c.live || c.open;
    return (
      <Card key={c.key} row={c.row} itemKey={c.key} index={c.index}
        x={box.x + (dragged?.dx ?? 0)} y={box.y + (dragged?.dy ?? 0)} w={box.w} h={box.h}
        selected={b.sel.cards.has(c.key)} cursor={props.isActive && c.key === cursorKey}
        detail={detailOf(box.w * settled.scale)} near={inView(box, settled, view.size, NEAR_MARGIN)}
        live={c.live} open={c.open} scale={cardScale(c.row, expanded, settled.scale)} slots={b.slots} onNatural={b.onNatural} onOpenEntry={b.openEntry} />
    );
  });

  const groups = doc.content.groups.map((g) => {
    const over = tr.resize?.get(`group:${g.id}`);
    const moved = tr.drag?.set.groups.has(g.id);
    return (
      <GroupBox key={g.id} group={over ? { ...g, ...over } : g} selected={b.sel.groups.has(g.id)} dropTarget={tr.dropGroup === g.id}
        editing={ui.editing?.kind === 'group' && ui.editing.id === g.id} dx={moved ? tr.drag!.dx : 0} dy={moved ? tr.drag!.dy : 0} edits={b.edits} />
    );
  });
  const notes = doc.content.notes.map((n) => {
    const over = tr.resize?.get(`note:${n.id}`);
    const moved = tr.drag?.set.notes.has(n.id);
    return (
      <NoteBox key={n.id} note={over ? { ...n, ...over } : n} dx={moved ? tr.drag!.dx : 0} dy={moved ? tr.drag!.dy : 0}
        focus={ui.focusNote === n.id} edits={b.edits} />
    );
  });

  const { DrawingLayer } = b.slots;
  return (
    <div className={`cv-board${b.penActive ? ' cv-pen' : ''}`} ref={view.board} tabIndex={0} data-testid="canvas-board" data-cwd={props.cwd}
      data-ready={doc.ready ? '1' : '0'} {...b.handlers}>
      <div className="cv-scene" ref={view.scene} data-testid="canvas-scene">
        {groups}
        <Edges edges={doc.content.edges} boxOf={b.boxOf} style={b.settings.edgeStyle} selected={ui.edge} preview={tr.preview}
          editing={ui.editing?.kind === 'edge' ? ui.editing.id : null} onLabel={b.edits.edgeLabel} />
        {cards}
        {notes}
        {DrawingLayer && (
          <DrawingLayer drawings={doc.content.draws} selectedId={ui.drawing} setSelected={b.setDrawing} change={doc.change}
            view={b.liveView} zoomFactor={view.zoomFactor} penActive={b.penActive} setPenActive={b.setPenActive} boardEl={view.board} />
        )}
        {tr.guides?.x !== undefined && <div className="cv-guide cv-guide-v" style={{ left: tr.guides.x }} />}
        {tr.guides?.y !== undefined && <div className="cv-guide cv-guide-h" style={{ top: tr.guides.y }} />}
        {tr.marquee && <div className="cv-marquee" data-testid="cv-marquee" style={{ left: tr.marquee.x, top: tr.marquee.y, width: tr.marquee.w, height: tr.marquee.h }} />}
      </div>
      {doc.blocked !== null && (
        <div className="cv-blocked" data-testid="canvas-blocked">
          {t('캔버스 문서를 읽을 수 없어 그대로 둡니다 — 이 보드의 변경은 저장되지 않습니다', 'The canvas document cannot be read and is left as it is — changes on this board are not saved')}
        </div>
      )}
      <Toolbar run={b.runTool} canUndo={doc.canUndo} canRedo={doc.canRedo} drawing={b.penActive} showUp />
      {b.selCardsList.length >= 2 && !b.penActive && <AlignBar count={b.selCardsList.length} run={b.align} />}
      {ui.colors && <ColorPopup anchor={ui.colors.anchor} color={ui.colors.color} pick={b.pickColor} close={b.closeColors} />}
    </div>
  );
}
