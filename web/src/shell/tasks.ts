// A task of its own for work done in slices. A chain of zero-delay timers is
// held back to 4 ms each after a few links (timers set from timers are
// clamped), which a huge folder's hundreds of slices would spend idle; a
// message posted to the page itself comes as the next task without delay.
const channel = typeof MessageChannel === 'function' ? new MessageChannel() : null;
const waiting: (() => void)[] = [];
if (channel) channel.port1.onmessage = () => waiting.shift()?.();

/** Resolves in a task of its own, once the page has had its turn to draw and answer input. */
export function nextTask(): Promise<void> {
  if (channel === null) return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
  });
}
