// The video conversion dialog: target, quality, size, frame rate,
// transparency and sound, a preview of the new names, and the ffmpeg box.
import { useRef, useState, useSyncExternalStore } from 'react';
import { shownText } from '../../../api/format';
import { t } from '../../../i18n/lang';
import { useWindow } from '../../services/context';
import {
  VIDEO_FPS, VIDEO_TARGETS, VIDEO_WIDTHS, type VideoChoice, convertedName, hasQuality, holdsAlpha, holdsAudio,
  initialVideoChoice, isSoundTarget,
} from '../conversion';
import { FfmpegBox } from '../FfmpegBox';
import { useDismiss } from '../../ops/ui/dismiss';
import type { OverlayProps } from '../../ops/overlays/registry';
import '../convert.css';

const PREVIEWED = 6;

export default function VideoConvertOverlay({ overlay, close }: OverlayProps<'video-convert'>) {
  const { ops } = useWindow();
  const conversion = ops.conversion;
  const { status } = useSyncExternalStore(conversion.ffmpeg.subscribe, conversion.ffmpeg.snapshot);
  const box = useRef<HTMLDivElement>(null);
  const [choice, setChoice] = useState<VideoChoice>(initialVideoChoice);
  useDismiss(box, close);
  const set = (patch: Partial<VideoChoice>) => setChoice((c) => ({ ...c, ...patch }));
  const { rows } = overlay;
  const f = choice.format;
  const keepText = t('원본 유지', 'Keep original');

  const convert = () => {
    close();
    void conversion.convertVideos(rows, choice);
  };
  const setPath = () => {
    close();
    ops.openOverlay({ kind: 'settings', focus: 'ffmpegPath' });
  };

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog conv-sheet" role="dialog" aria-modal="true" onKeyDown={(e) => e.stopPropagation()}>
        <h3>{t('영상 포맷 변환 — {n}개', 'Convert video format — {n}', { n: rows.length })}</h3>
        <label className="conv-row">
          <span>{t('대상 형식', 'Target format')}</span>
          <select value={f} onChange={(e) => set({ format: e.target.value })}>
            {VIDEO_TARGETS.map((g) => (
              <optgroup key={g.label[1]} label={t(...g.label)}>
                {g.targets.map(([value, label]) => (
                  <option key={value} value={value}>{label}</option>
                ))}
              </optgroup>
            ))}
          </select>
        </label>
        {f === 'avif' && (
          <p className="conv-hint">
            {t(
              'AVIF는 인코딩이 매우 느립니다. 짧은 클립에만 쓰고, 긴 영상은 WEBP나 WEBM을 권합니다.',
              'AVIF encoding is very slow. Use it for short clips; prefer WEBP or WEBM for longer videos.',
            )}
          </p>
        )}
        {f === 'mov' && choice.alpha && (
          <p className="conv-hint">
            {t(
              '알파가 있는 MOV는 ProRes 4444로 만듭니다 — 편집 프로그램용이라 파일이 매우 큽니다.',
              'MOV with alpha is written as ProRes 4444. It is meant for editing software and the files are very large.',
            )}
          </p>
        )}
        {hasQuality(f) && (
          <label className="conv-row">
            <span>{t('품질', 'Quality')}: {choice.quality}</span>
            <input type="range" min={1} max={100} value={choice.quality} onChange={(e) => set({ quality: Number(e.target.value) })} />
          </label>
        )}
        {!isSoundTarget(f) && (
          <>
            <label className="conv-row">
              <span>{t('가로 크기', 'Width')}</span>
              <select value={choice.width} onChange={(e) => set({ width: Number(e.target.value) })}>
                {VIDEO_WIDTHS.map((w) => <option key={w} value={w}>{w === 0 ? keepText : `${w} px`}</option>)}
              </select>
            </label>
            <label className="conv-row">
              <span>{t('프레임 (fps)', 'Frame rate (fps)')}</span>
              <select value={choice.fps} onChange={(e) => set({ fps: Number(e.target.value) })}>
                {VIDEO_FPS.map((r) => <option key={r} value={r}>{r === 0 ? keepText : String(r)}</option>)}
              </select>
            </label>
            <label className="conv-row">
              <input type="checkbox" checked={choice.alpha && holdsAlpha(f)} disabled={!holdsAlpha(f)}
                onChange={(e) => set({ alpha: e.target.checked })} />
              {holdsAlpha(f)
                ? t('투명(알파) 유지', 'Keep transparency (alpha)')
                : t('투명(알파) 유지 — 이 형식은 담을 수 없습니다', 'Keep transparency — not supported by this format')}
            </label>
            <label className="conv-row">
              <input type="checkbox" checked={choice.audio && holdsAudio(f)} disabled={!holdsAudio(f)}
                onChange={(e) => set({ audio: e.target.checked })} />
              {holdsAudio(f)
                ? t('소리 유지', 'Keep audio')
                : t('소리 유지 — 이 형식은 담을 수 없습니다', 'Keep audio — not supported by this format')}
            </label>
          </>
        )}
        <label className="conv-row">
          <input type="checkbox" checked={choice.deleteOriginal} onChange={(e) => set({ deleteOriginal: e.target.checked })} />
          {t('변환 후 원본 삭제 (휴지통)', 'Delete original after convert (Recycle Bin)')}
        </label>
        <ul className="conv-preview">
          {rows.slice(0, PREVIEWED).map((r) => (
            <li key={r.path}>{shownText(r.name)} → {shownText(convertedName(r.name, f))}</li>
          ))}
          {rows.length > PREVIEWED && <li>{t('… 외 {n}개', '… and {n} more', { n: rows.length - PREVIEWED })}</li>}
        </ul>
        <FfmpegBox conversion={conversion} setPath={setPath} />
        <div className="dialog-buttons">
          <button onClick={close}>{t('취소', 'Cancel')}</button>
          <button className="primary" disabled={!status?.found} onClick={convert}>{t('변환', 'Convert')}</button>
        </div>
      </div>
    </div>
  );
}
