// A Blender file in the quick preview: the picture the file keeps at once;
// when Blender is found, the 3D view takes its place a moment later; when it
// is not, a note says how to get one.
import { useEffect, useState } from 'react';
import { api, fileUrl } from '../../api';
import { t } from '../../i18n/lang';
import { settingsStore } from '../../settings/store';
import { PreviewView } from './PreviewView';

/** The pause before the 3D view replaces the stored picture. */
export const BLEND_VIEW_DELAY_MS = 500;

// A Blender path once found is remembered for the page's life.
let foundBlender: string | null = null;

async function blenderHere(): Promise<boolean> {
  const asked = (settingsStore.get().blenderPath ?? '').trim();
  if (foundBlender !== null && foundBlender === asked) return true;
  const found = await api.blenderFound(asked).catch(() => false);
  if (found) foundBlender = asked;
  return found === true;
}

export function BlendPreview({ path, name }: { path: string; name: string }) {
  const [picture, setPicture] = useState<string | null | undefined>(undefined);
  const [blender, setBlender] = useState<'asking' | 'found' | 'missing'>('asking');
  const [show3d, setShow3d] = useState(false);
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    api.blendThumb(path).then((src) => live && setPicture(typeof src === 'string' && src ? fileUrl(src) : null), () => live && setPicture(null));
    void blenderHere().then((found) => {
      if (!live) return;
      setBlender(found ? 'found' : 'missing');
      if (found) timer = setTimeout(() => live && setShow3d(true), BLEND_VIEW_DELAY_MS);
    });
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [path]);
  if (show3d) return <PreviewView descriptor={{ kind: 'model', path, name, ext: 'blend' }} />;
  return (
    <div className="qv-blend" data-testid="qv-blend">
      {picture && <img src={picture} alt="" draggable={false} data-testid="qv-blend-picture" />}
      {picture === null && (
        <div className="qv-note">{t('파일에 저장된 미리보기 그림이 없습니다', 'No preview image saved in this file')}</div>
      )}
      {blender === 'missing' && (
        <div className="qv-note" data-testid="qv-blend-missing">
          {t(
            'Blender가 없어 3D로 볼 수 없습니다. Blender를 설치하거나 설정 › 통합 › Blender 실행 파일에서 위치를 지정하세요',
            "Can't show this in 3D because Blender wasn't found. Install Blender, or set its location in Settings › Integration › Blender executable",
          )}
        </div>
      )}
    </div>
  );
}
