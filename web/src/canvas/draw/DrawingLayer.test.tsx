import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { type BoardContent, type CanvasDrawing, emptyDocument } from '../model';
import { DrawingLayer } from './DrawingLayer';
import { drawingKey } from './keys';

/** A board around the layer: its content, selection and pen flag, as the view keeps them. */
function mount(draws: CanvasDrawing[], selected: string | null) {
  const boardEl = document.createElement('div');
  document.body.append(boardEl);
  const state = { content: { ...emptyDocument(), draws } as BoardContent, selected, pen: false, changes: 0 };
  const props = () => ({
    drawings: state.content.draws, selectedId: state.selected, penActive: state.pen, boardEl: { current: boardEl },
    setSelected: (id: string | null) => { state.selected = id; rerender(); },
    change: (f: (c: BoardContent) => BoardContent) => { state.changes++; state.content = f(state.content); rerender(); },
    view: () => ({ scale: 1, ox: 0, oy: 0 }), zoomFactor: () => 1,
    setPenActive: (on: boolean) => { state.pen = on; rerender(); },
  });
  const r = render(<DrawingLayer {...props()} />);
  function rerender() { r.rerender(<DrawingLayer {...props()} />); }
  return { state, boardEl, rerender, key: (key: string, extra = {}) => act(() => { fireEvent.keyDown(boardEl, { key, ...extra }); }) };
}

const drawing: CanvasDrawing = { id: 'draw_a_1', x: 10, y: 10, w: 6, h: 6, strokes: [{ color: '#000', size: 4, pts: [3, 3, 1] }] };

describe('drawing mode', () => {
  it('finishing an edited drawing after removing all its strokes deletes it, in one change', () => {
    const b = mount([drawing], 'draw_a_1');
    act(() => { b.state.pen = true; b.rerender(); });
    expect(b.boardEl.querySelector('.cv-pen-layer')).not.toBeNull();
    b.key('z', { ctrlKey: true });
    b.key('Escape');
    expect([b.state.content.draws, b.state.changes, b.state.selected, b.state.pen]).toEqual([[], 1, null, false]);
  });

  it('cancelling keeps the edited drawing as it was', () => {
    const b = mount([drawing], 'draw_a_1');
    act(() => { b.state.pen = true; b.rerender(); });
    b.key('z', { ctrlKey: true });
    act(() => { fireEvent.click(b.boardEl.querySelector('.cv-pen-bar button:last-child')!); });
    expect([b.state.content.draws, b.state.changes, b.state.pen]).toEqual([[drawing], 0, false]);
  });

  it('finishing an unchanged drawing keeps its id and place', () => {
    const other = { ...drawing, id: 'draw_b_2' };
    const b = mount([drawing, other], 'draw_a_1');
    act(() => { b.state.pen = true; b.rerender(); });
    b.key('Enter');
    expect(b.state.content.draws.map((d) => d.id)).toEqual(['draw_a_1', 'draw_b_2']);
    expect(b.state.content.draws[0]).toEqual(drawing);
  });

  it('Delete removes the selected drawing, Escape deselects it', () => {
    const b = mount([drawing], 'draw_a_1');
    b.key('Escape');
    expect(b.state.selected).toBeNull();
    b.state.selected = 'draw_a_1';
    b.rerender();
    b.key('Delete');
    expect([b.state.content.draws, b.state.selected]).toEqual([[], null]);
  });
});

describe('drawing keys', () => {
  it.each([
    [{ key: 'z', ctrlKey: true }, true, false, 'undo-stroke'],
    [{ key: 'Z', metaKey: true, shiftKey: true }, true, false, null],
    [{ key: 'Backspace' }, false, true, 'delete'],
    [{ key: 'Backspace' }, false, false, null],
    [{ key: 'Delete' }, true, true, null],
  ])('%o pen %s selected %s -> %s', (e, pen, sel, want) => {
    expect(drawingKey({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...e }, pen, sel)).toBe(want);
  });
});
