import { useEffect, useState } from 'react';
import { eventsReady, listen, shellOp } from '../shell';

// A first page: the product name, the application's version as the shell
// answers it, and one event sent through the back end and heard again.
export function App() {
  const [version, setVersion] = useState<string>('…');
  const [heard, setHeard] = useState<string>('…');
  useEffect(() => {
    shellOp<string>('app', 'version').then(setVersion, (e) => setVersion(`error: ${String(e)}`));
    let stop: (() => void) | undefined;
    let gone = false;
    listen<string>('bm-hello', (e) => setHeard(String(e.payload)))
      .then(async (u) => {
        stop = u;
        if (gone) return u();
        // The stream must be connected before the event is sent, or a
        // browser page would miss it.
        await eventsReady();
        await shellOp('event', 'emit', { event: 'bm-hello', payload: 'pong' });
      })
      .catch((e) => setHeard(`error: ${String(e)}`));
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
  return (
    <main>
      <h1>brindlemoss</h1>
      <p data-testid="version">{version}</p>
      <p data-testid="event">{heard}</p>
    </main>
  );
}
