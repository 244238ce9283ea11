import { afterEach, describe, expect, it } from 'vitest';
import { type DragPayload, createDragManager, outsideWindow, passedThreshold } from './drag';

const pointer = (type: string, x: number, y: number) => {
  const e = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true }) as unknown as PointerEvent;
  window.dispatchEvent(e as unknown as Event);
};

describe('drag threshold and window edges', () => {
  it.each([[4, 0, false], [3, 2, true], [-5, 0, true], [2, -2, false]])('moved (%d, %d) → %s', (dx, dy, want) =>
    expect(passedThreshold(dx, dy)).toBe(want));
  it.each([[0, 10, true], [10, 0, true], [100, 10, true], [99, 99, false]])('(%d, %d) in 100×100 outside: %s', (x, y, want) =>
    expect(outsideWindow(x, y, 100, 100)).toBe(want));
});

describe('drag manager', () => {
  afterEach(() => document.body.replaceChildren());

  function setup() {
    const target = document.createElement('div');
    document.body.appendChild(target);
    const events: string[] = [];
    const m = createDragManager();
    m.register(target, {
      accept: (p) => p.kind === 'files',
      over: () => events.push('over'),
      leave: () => events.push('leave'),
      drop: (p) => events.push(`drop ${p.label}`),
    });
    document.elementFromPoint = () => target;
    const payload: DragPayload = { kind: 'files', data: null, label: 'a.txt', count: 2 };
    return { m, events, payload };
  }

  it('a 4-pixel move and release is a click, not a drag', () => {
    const { m, events, payload } = setup();
    m.press({ clientX: 50, clientY: 50 }, payload);
    pointer('pointermove', 54, 50);
    pointer('pointerup', 54, 50);
    expect(events).toEqual([]);
    expect(document.body.classList.contains('pdragging')).toBe(false);
  });

  it('past the threshold a ghost follows and the target gets the drop', () => {
    const { m, events, payload } = setup();
    m.press({ clientX: 50, clientY: 50 }, payload);
    pointer('pointermove', 56, 50);
    const ghost = document.querySelector('.drag-ghost') as HTMLElement;
    expect([ghost.textContent, ghost.style.left, ghost.style.top]).toEqual(['a.txt2', '70px', '58px']);
    expect(document.body.classList.contains('pdragging')).toBe(true);
    pointer('pointerup', 56, 50);
    expect(events).toEqual(['over', 'drop a.txt']);
    expect(document.querySelector('.drag-ghost')).toBeNull();
  });

  it('leaving the window runs the exit handler once; true ends the drag', () => {
    const { m, events, payload } = setup();
    let exits = 0;
    m.press({ clientX: 50, clientY: 50 }, { ...payload, exit: () => (exits++, true) });
    pointer('pointermove', 60, 50);
    pointer('pointermove', 0, 50);
    pointer('pointermove', 0, 40);
    expect([exits, m.active(), events]).toEqual([1, false, ['over', 'leave']]);
  });
});
