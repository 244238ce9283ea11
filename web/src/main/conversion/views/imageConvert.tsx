// The picture conversion dialog: target, icon sizes or resizing, quality,
// what becomes of boards, deleting the originals, a preview of the new names,
// and the ffmpeg box where ffmpeg is needed.
import { useRef, useState, useSyncExternalStore } from 'react';
import { shownText } from '../../../api/format';
import { t } from '../../../i18n/lang';
import { useWindow } from '../../services/context';
import type { Row } from '../../types';
import { FfmpegBox } from '../FfmpegBox';
import {
  ICON_SIZES, IMAGE_TARGETS, type ImageChoice, type ResizeMode, canConvert, initialImageChoice, isBoard, keepsFrames,
  needsFfmpeg, pictureOutputName, showsQuality, toggleIconSize,
} from '../imageChoice';
import { useDismiss } from '../../ops/ui/dismiss';
import type { OverlayProps } from '../../ops/overlays/registry';
import '../convert.css';

const PREVIEWED = 6;

type SetChoice = (patch: Partial<ImageChoice>) => void;

function IconSizes({ choice, set }: { choice: ImageChoice; set: SetChoice }) {
  return (
    <div className="conv-row">
      <span>{t('아이콘 크기 (px)', 'Icon sizes (px)')}</span>
      <div className="conv-choices">
        {ICON_SIZES.map((size) => (
          <label key={size}>
            <input type="checkbox" data-size={size} checked={choice.icoSizes.includes(size)}
              onChange={(e) => set({ icoSizes: toggleIconSize(choice.icoSizes, size, e.target.checked) })} />
            {size}
          </label>
        ))}
      </div>
    </div>
  );
}

const RESIZE_MODES: readonly [ResizeMode, string, string][] = [
  ['none', '원본 크기 그대로', 'Keep original size'],
  ['percent', '비율로', 'By percentage'],
  ['max', '긴 변 최대', 'Longest side up to'],
];

function SizeChoice({ choice, set }: { choice: ImageChoice; set: SetChoice }) {
  const mode = choice.resizeMode;
  const field = mode === 'percent' ? 'percent' : 'maxSide';
  return (
    <>
      <div className="conv-row">
        <span>{t('크기', 'Size')}</span>
        <div className="conv-choices">
          {RESIZE_MODES.map(([value, ko, en]) => (
            <label key={value}>
              <input type="radio" name="conv-size" value={value} checked={mode === value} onChange={() => set({ resizeMode: value })} />
              {t(ko, en)}
            </label>
          ))}
        </div>
      </div>
      {mode !== 'none' && (
        <label className="conv-row">
          <span />
          <input className="conv-size" type="number" min={1} max={mode === 'percent' ? 400 : undefined} step={1}
            value={choice[field]} onChange={(e) => set({ [field]: e.target.value })} />
          {mode === 'percent' ? '%' : 'px'}
        </label>
      )}
      {mode === 'max' && (
        <p className="conv-hint">
          {t(
            '가로·세로 중 긴 쪽을 이 크기로 줄입니다. 이미 작은 그림은 그대로 둡니다.',
            'Shrinks so the longer side fits. Images already smaller are left as they are.',
          )}
        </p>
      )}
    </>
  );
}

function BoardChoice({ boards, choice, set }: { boards: number; choice: ImageChoice; set: SetChoice }) {
  return (
    <div className="conv-boards">
      <span>{t('PureRef 보드 {n}개', 'PureRef boards: {n}', { n: boards })}</span>
      <label>
        <input type="radio" name="conv-pur" value="extract" checked={choice.purMode === 'extract'} onChange={() => set({ purMode: 'extract' })} />
        {t('안의 이미지를 낱장으로 꺼내기 (보드 이름 폴더에)', 'Extract images into a folder')}
      </label>
      <label>
        <input type="radio" name="conv-pur" value="flat" checked={choice.purMode === 'flat'} onChange={() => set({ purMode: 'flat' })} />
        {t('보드를 한 장으로 합치기', 'Flatten the board into one image')}
      </label>
      {choice.purMode === 'flat' && (
        <p className="conv-hint">
          {t(
            '노트의 글꼴·굵기는 근사해서 그립니다(글자·색·줄바꿈은 그대로).',
            'Note text is approximated — color and line breaks are kept, rich formatting is not.',
          )}
        </p>
      )}
    </div>
  );
}

function Preview({ rows, choice }: { rows: Row[]; choice: ImageChoice }) {
  return (
    <ul className="conv-preview">
      {rows.slice(0, PREVIEWED).map((r) => (
        <li key={r.path}>{shownText(r.name)} → {shownText(pictureOutputName(r, choice))}</li>
      ))}
      {rows.length > PREVIEWED && <li>{t('… 외 {n}개', '… and {n} more', { n: rows.length - PREVIEWED })}</li>}
    </ul>
  );
}

export default function ImageConvertOverlay({ overlay, close }: OverlayProps<'image-convert'>) {
  const { ops } = useWindow();
  const conversion = ops.conversion;
  const { status } = useSyncExternalStore(conversion.ffmpeg.subscribe, conversion.ffmpeg.snapshot);
  const box = useRef<HTMLDivElement>(null);
  const [choice, setChoice] = useState<ImageChoice>(initialImageChoice);
  useDismiss(box, close);
  const set: SetChoice = (patch) => setChoice((c) => ({ ...c, ...patch }));
  const { rows } = overlay;
  const f = choice.format;
  const boards = rows.filter(isBoard).length;

  const convert = () => {
    close();
    void conversion.convertImages(rows, choice);
  };
  const setPath = () => {
    close();
    ops.openOverlay({ kind: 'settings', focus: 'ffmpegPath' });
  };

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog conv-sheet conv-images" role="dialog" aria-modal="true" onKeyDown={(e) => e.stopPropagation()}>
        <h3>{t('이미지 포맷 변환 — {n}개', 'Convert image format — {n}', { n: rows.length })}</h3>
        <label className="conv-row">
          <span>{t('대상 형식', 'Target format')}</span>
          <select value={f} onChange={(e) => set({ format: e.target.value })}>
            {IMAGE_TARGETS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
        </label>
        {f === 'ico' ? <IconSizes choice={choice} set={set} /> : <SizeChoice choice={choice} set={set} />}
        {keepsFrames(f, rows) && (
          <p className="conv-hint">{t('움직이는 이미지는 모든 프레임을 그대로 옮깁니다.', 'Animated images keep all their frames.')}</p>
        )}
        {showsQuality(f, rows) && (
          <label className="conv-row">
            <span>{t('품질', 'Quality')}: {choice.quality}</span>
            <input type="range" min={1} max={100} value={choice.quality} onChange={(e) => set({ quality: Number(e.target.value) })} />
          </label>
        )}
        {boards > 0 && <BoardChoice boards={boards} choice={choice} set={set} />}
        <label className="conv-row">
          <input type="checkbox" checked={choice.deleteOriginal} onChange={(e) => set({ deleteOriginal: e.target.checked })} />
          {t('변환 후 원본 삭제 (휴지통)', 'Delete original after convert (Recycle Bin)')}
        </label>
        <Preview rows={rows} choice={choice} />
        {needsFfmpeg(f, rows) && <FfmpegBox conversion={conversion} setPath={setPath} />}
        <div className="dialog-buttons">
          <button onClick={close}>{t('취소', 'Cancel')}</button>
          <button className="primary" disabled={!canConvert(choice, rows, !!status?.found)} onClick={convert}>
            {t('변환', 'Convert')}
          </button>
        </div>
      </div>
    </div>
  );
}
