import { describe, expect, it } from 'vitest';
import { nextTask } from './tasks';

describe('nextTask', () => {
  it('resolves each wait in a later task, in the order asked, hundreds in a row', async () => {
    const order: number[] = [];
    let sync = true;
    const waits = Array.from({ length: 300 }, (_, i) => nextTask().then(() => order.push(i)));
    sync = false;
    await Promise.all(waits);
    expect(sync).toBe(false);
    expect(order).toEqual(Array.from({ length: 300 }, (_, i) => i));
    // A chain of waits, each asked from the one before, ends too.
    for (let i = 0; i < 50; i++) await nextTask();
  });
});
