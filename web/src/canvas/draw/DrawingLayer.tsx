// Pen drawings of a board: the saved drawings inside the scene, and drawing
// mode (an overlay with its toolbar, placed over the board) that makes or
// edits one drawing from the working strokes.
import { type RefObject, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import {
  type BoardContent, type CanvasDrawing, type Viewport, type WorkingStroke, finishDrawing, newObjectId, workingStrokesOf,
} from '../model';
import { drawingKey, inTextField } from './keys';
import { PenOverlay } from './PenOverlay';
import { PenToolbar } from './PenToolbar';
import { StoredDrawings } from './StoredDrawings';
import './draw.css';

export interface DrawingLayerProps {
  drawings: CanvasDrawing[];
  selectedId: string | null;
  setSelected(id: string | null): void;
  /** One undoable change of the board's content (snapshot first, then dirty). */
  change(f: (c: BoardContent) => BoardContent): void;
  view(): Viewport;
  zoomFactor(): number;
  penActive: boolean;
  setPenActive(on: boolean): void;
  /** The board's element: the overlay and the toolbar go there, its keys are heard there. */
  boardEl: RefObject<HTMLElement | null>;
}

interface Session {
  /** The drawing being edited, or null for a new one. */
  editing: CanvasDrawing | null;
  strokes: WorkingStroke[];
}

const replaceDrawing = (c: BoardContent, id: string, next: CanvasDrawing | null): BoardContent =>
  ({ ...c, draws: next ? c.draws.map((d) => (d.id === id ? next : d)) : c.draws.filter((d) => d.id !== id) });

export function DrawingLayer(p: DrawingLayerProps) {
  const [pen, setPen] = useState({ color: '#ff8a8a', size: 4 });
  const [session, setSession] = useState<Session | null>(null);
  const live = useRef({ p, session });
  live.current = { p, session };

  /** Ends the session: the working strokes become one drawing (or delete the edited one). */
  const finish = () => {
    const { p: props, session: s } = live.current;
    if (!s) return;
    live.current.session = null;
    setSession(null);
    const made = finishDrawing(s.strokes, s.editing?.id ?? newObjectId('draw'));
    if (!made) {
      if (s.editing) {
        const id = s.editing.id;
        props.change((c) => replaceDrawing(c, id, null));
        props.setSelected(null);
      }
    } else {
      const editedId = s.editing?.id;
      props.change((c) => (editedId && c.draws.some((d) => d.id === editedId) ? replaceDrawing(c, editedId, made) : { ...c, draws: [...c.draws, made] }));
      props.setSelected(made.id);
    }
    if (props.penActive) props.setPenActive(false);
  };

  const cancel = () => {
    live.current.session = null;
    setSession(null);
    if (live.current.p.penActive) live.current.p.setPenActive(false);
  };

  // The board's button turns drawing mode on (editing the selected drawing) and off (finishing).
  useEffect(() => {
    if (p.penActive && !live.current.session) {
      const edited = p.drawings.find((d) => d.id === p.selectedId) ?? null;
      const s = { editing: edited, strokes: edited ? workingStrokesOf(edited) : [] };
      live.current.session = s;
      setSession(s);
    } else if (!p.penActive && live.current.session) {
      finish();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.penActive]);

  useEffect(() => {
    const el = p.boardEl.current;
    if (!el) return;
    const onKey = (e: KeyboardEvent) => {
      if (inTextField(e.target)) return;
      const { p: props, session: s } = live.current;
      const action = drawingKey(e, !!s, props.selectedId !== null);
      if (!action) return;
      e.preventDefault();
      e.stopPropagation();
      if (action === 'finish') finish();
      else if (action === 'undo-stroke') setSession((cur) => (cur ? { ...cur, strokes: cur.strokes.slice(0, -1) } : cur));
      else if (action === 'delete') {
        const id = props.selectedId!;
        if (props.drawings.some((d) => d.id === id)) props.change((c) => replaceDrawing(c, id, null));
        props.setSelected(null);
      } else props.setSelected(null);
    };
    el.addEventListener('keydown', onKey);
    return () => el.removeEventListener('keydown', onKey);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.boardEl.current]);

  const pixelsPerUnit = () => p.view().scale * (p.zoomFactor() || 1);
  return (
    <>
      <StoredDrawings drawings={p.drawings} selectedId={p.selectedId} hiddenId={session?.editing?.id ?? null} pixelsPerUnit={pixelsPerUnit}
        onToggle={(id) => p.setSelected(p.selectedId === id ? null : id)}
        onEdit={(id) => {
          p.setSelected(id);
          if (!p.penActive) {
            const edited = p.drawings.find((d) => d.id === id) ?? null;
            const s = { editing: edited, strokes: edited ? workingStrokesOf(edited) : [] };
            live.current.session = s;
            setSession(s);
            p.setPenActive(true);
          }
        }}
        onMove={(id, dx, dy) => p.change((c) => ({ ...c, draws: c.draws.map((d) => (d.id === id ? { ...d, x: d.x + dx, y: d.y + dy } : d)) }))}
        onResize={(id, next) => p.change((c) => replaceDrawing(c, id, next))} />
      {session && p.boardEl.current && createPortal(
        <>
          <PenOverlay strokes={session.strokes} color={pen.color} size={pen.size} view={p.view} zoomFactor={p.zoomFactor}
            onStroke={(s) => setSession((cur) => (cur ? { ...cur, strokes: [...cur.strokes, s] } : cur))} />
          <PenToolbar color={pen.color} size={pen.size} canUndo={session.strokes.length > 0}
            onColor={(color) => setPen((x) => ({ ...x, color }))} onSize={(size) => setPen((x) => ({ ...x, size }))}
            onUndo={() => setSession((cur) => (cur ? { ...cur, strokes: cur.strokes.slice(0, -1) } : cur))}
            onDone={finish} onCancel={cancel} />
        </>,
        p.boardEl.current,
      )}
    </>
  );
}
