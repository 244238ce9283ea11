import { describe, expect, it } from 'vitest';
import { sceneOf } from './scene';

describe('drawing files', () => {
  it('missing parts are empty; a blank file is an empty drawing', () => {
    expect(sceneOf('  ')).toEqual({ elements: [], appState: {}, files: {} });
    expect(sceneOf('{"appState":{"collaborators":[1],"gridSize":8}}')).toEqual({ elements: [], appState: { gridSize: 8 }, files: {} });
    expect(() => sceneOf('[1]')).toThrow();
  });

  it('keeps nothing the component would fetch or frame: pages, markup, picture addresses, colours with url()', () => {
    const scene = sceneOf(JSON.stringify({
      elements: [
        { id: 'f', type: 'iframe', link: null, customData: { generationData: { status: 'done', html: '<script>top.x=1</script>' } } },
        { id: 'e', type: 'embeddable', link: 'http://127.0.0.1:9/page' },
        { id: 'r', type: 'rectangle', strokeColor: '#000 url(http://127.0.0.1:9/s)', backgroundColor: 'url(http://127.0.0.1:9/b)' },
        { id: 'ok', type: 'ellipse', strokeColor: '#1971c2', backgroundColor: 'transparent', link: 'https://example.com/' },
      ],
      appState: { viewBackgroundColor: 'url(http://127.0.0.1:9/v)' },
      files: {
        web: { id: 'web', mimeType: 'image/png', dataURL: 'http://127.0.0.1:9/p.png' },
        own: { id: 'own', mimeType: 'image/png', dataURL: 'data:image/png;base64,AAAA' },
      },
    }));
    const byId = Object.fromEntries((scene.elements as Record<string, unknown>[]).map((e) => [e.id, e]));
    expect(byId.f).toEqual({ id: 'f', type: 'iframe', link: null });
    expect(byId.e.link).toBeNull();
    expect([byId.r.strokeColor, byId.r.backgroundColor]).toEqual(['#1e1e1e', 'transparent']);
    expect(byId.ok).toMatchObject({ strokeColor: '#1971c2', link: 'https://example.com/' });
    expect(scene.appState.viewBackgroundColor).toBeUndefined();
    expect(Object.keys(scene.files)).toEqual(['own']);
  });
});
