import { expect, it } from 'vitest';
import { createRemote, requestTitle } from './services';

function setup() {
  const answers: unknown[][] = [];
  const shown: (number | null)[] = [];
  const toasts: [string, string | undefined][] = [];
  const remote = createRemote({
    api: { netRegister: async () => null, rcloneSetPath: async () => null, rcloneRemotes: async () => ['gd', 'box'],
      wfxAnswer: async (...a) => (answers.push(a), null) },
    toast: (m, type) => toasts.push([m, type]),
    setRcloneRemotes: () => undefined,
    showRequest: (r) => shown.push(r ? r.id : null),
  });
  return { remote, answers, shown, toasts };
}
const req = (id: number, kind = '2') => ({ id, kind, plugin: 'P', title: '', text: '', value: 'v' });

it('two requests are answered in order; cancelling the first shows the second', () => {
  const s = setup();
  s.remote.request(req(1));
  s.remote.request(req(2));
  s.remote.answer(false, 'typed');
  s.remote.answer(true, 'pw');
  expect(s.shown).toEqual([1, 2, null]);
  expect(s.answers).toEqual([[1, false, ''], [2, true, 'pw']]);
});

it('log lines: type 6 is an error, 1 and 2 information, others nothing', () => {
  const s = setup();
  for (const msgType of [6, 1, 2, 3]) s.remote.log({ plugin: 'P', msgType, text: `m${msgType}` });
  expect(s.toasts).toEqual([['🌐 P: m6', 'error'], ['🌐 P: m1', 'info'], ['🌐 P: m2', 'info']]);
});

it.each([['9', '', 'Confirm'], ['42', '', 'Plugin request'], ['2', 'Own', 'Own']])('request kind %s titled "%s" → %s', (kind, title, want) =>
  expect(requestTitle({ kind, title })).toBe(want));
