// Font specimens: the alphabet, digits and punctuation, and a sample line at
// every specimen size, in the font registered from the file.
import { useEffect, useState } from 'react';
import { fileUrl } from '../../api';
import { shownErrorText } from '../../i18n/backendText';
import { pageLang, t } from '../../i18n/lang';
import type { ViewerProps } from '../registry';

const SIZES = [10, 14, 18, 24, 36, 48, 64, 96];
const KO_SAMPLE = '다람쥐 헌 쳇바퀴에 타고파  The quick brown fox jumps over the lazy dog  0123456789';
const EN_SAMPLE = 'The quick brown fox jumps over the lazy dog  0123456789  다람쥐 헌 쳇바퀴에 타고파';
const PUNCTUATION = '!?.,:;\'"()[]{}@#$%&*+-=/';

let families = 0;

export function defaultSample(): string {
  return pageLang() === 'ko' ? KO_SAMPLE : EN_SAMPLE;
}

type State = { at: 'loading' } | { at: 'ready' } | { at: 'failed'; text: string };

export default function FontViewer({ descriptor }: ViewerProps<'font'>) {
  const [family, setFamily] = useState('');
  const [state, setState] = useState<State>({ at: 'loading' });
  const [sample, setSample] = useState(defaultSample);

  useEffect(() => {
    const name = `vqfont-${++families}`;
    const face = new FontFace(name, `url("${fileUrl(descriptor.path)}")`);
    let live = true;
    setFamily(name);
    setState({ at: 'loading' });
    face.load().then(() => {
      if (!live) return;
      document.fonts.add(face);
      setState({ at: 'ready' });
    }, (e: unknown) => live && setState({ at: 'failed', text: shownErrorText(e) }));
    return () => {
      live = false;
      document.fonts.delete(face);
    };
  }, [descriptor.path]);

  const font = `"${family}", sans-serif`;
  return (
    <div className="viewer-font">
      <input className="viewer-font-sample" value={sample} placeholder={t('샘플 문장 입력', 'Type a sample')} data-testid="font-sample"
        onChange={(e) => setSample(e.target.value)} onKeyDown={(e) => e.stopPropagation()} />
      {state.at === 'loading' && <p className="loading-note">{t('글꼴 불러오는 중…', 'Loading font…')}</p>}
      {state.at === 'failed' && <p className="error-note">{t('글꼴을 불러올 수 없습니다', 'Cannot load font')}: {state.text}</p>}
      {state.at === 'ready' && (
        <div style={{ fontFamily: font }} data-testid="font-specimen">
          <div className="viewer-font-chars">
            <div>ABCDEFGHIJKLMNOPQRSTUVWXYZ</div>
            <div>abcdefghijklmnopqrstuvwxyz</div>
            <div>0123456789   {PUNCTUATION}</div>
          </div>
          {SIZES.map((size) => (
            <div key={size} className="viewer-font-line">
              <span className="viewer-font-size">{size}px</span>
              <span style={{ fontSize: size }}>{sample || defaultSample()}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
