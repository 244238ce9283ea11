// The ffmpeg box of the conversion dialogs: the ffmpeg in use, or how to get
// one (the download, or the path of one the user has).
import { useSyncExternalStore } from 'react';
import { t } from '../../i18n/lang';
import { type ConversionFlows, versionWord } from './conversion';

export function FfmpegBox({ conversion, setPath }: { conversion: ConversionFlows; setPath(): void }) {
  const { status, downloading } = useSyncExternalStore(conversion.ffmpeg.subscribe, conversion.ffmpeg.snapshot);
  if (status?.found) {
    return (
      <div className="conv-ffmpeg found">
        <span title={status.path}>ffmpeg {versionWord(status.version)}</span>
        {status.managed && (
          <button disabled={downloading} onClick={() => void conversion.removeFfmpeg()}>
            {t('지우기', 'Remove')}
          </button>
        )}
      </div>
    );
  }
  const mb = status?.downloadSizeMb ?? 106;
  return (
    <div className="conv-ffmpeg missing">
      <strong>{t('ffmpeg가 필요합니다', 'ffmpeg is required')}</strong>
      <p>
        {t(
          '영상 변환과 AVIF 인코딩은 ffmpeg로 합니다. 처음 필요할 때 한 번 앱 데이터 폴더에 내려받고, 여기서 지울 수 있습니다. Debian에서는 ffmpeg 꾸러미(sudo apt install ffmpeg)를 설치하는 것이 보통입니다.',
          'Video conversion and AVIF encoding use ffmpeg. It is downloaded once, when first needed, into the application data folder, and can be removed here. On Debian the usual way is the ffmpeg package (sudo apt install ffmpeg).',
        )}
      </p>
      <div className="dialog-buttons">
        <button className="primary" disabled={downloading} onClick={() => void conversion.downloadFfmpeg()}>
          {downloading
            ? t('받는 중… (진행률은 아래 작업 표시)', 'Downloading… (progress shown below)')
            : t('ffmpeg 받기 (약 {mb}MB)', 'Download ffmpeg (about {mb} MB)', { mb })}
        </button>
        <button disabled={downloading} onClick={setPath}>
          {t('이미 있어요 — 경로 지정', 'I have it — set the path')}
        </button>
      </div>
    </div>
  );
}
