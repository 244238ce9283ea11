// The prompt that names a pasted picture before it is saved beside the
// document. It owns Escape while it has the focus.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { shownErrorText as errorText } from '../../../i18n/backendText';
import { errorCode } from '../../../shell/commandError';
import { cleanName, pictureLink } from './pictures';

export interface PendingPicture {
  b64: string;
  ext: string;
  /** The text range the link will replace. */
  from: number;
  to: number;
  name: string;
}

function inFolder(folder: string, fileName: string): string {
  const sep = folder.startsWith('/') ? '/' : '\\';
  return folder.endsWith(sep) ? folder + fileName : `${folder}${sep}${fileName}`;
}

export function PicturePrompt({ picture, folder, onSaved, onCancel }: {
  picture: PendingPicture; folder: string; onSaved(link: string): void; onCancel(): void;
}) {
  const [name, setName] = useState(picture.name);
  const [error, setError] = useState('');
  const [exists, setExists] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  async function save(overwrite: boolean) {
    const clean = cleanName(name);
    if (!clean) {
      setError(t('이름을 입력하세요', 'Enter a name'));
      return;
    }
    const fileName = `${clean}.${picture.ext}`;
    try {
      await api.savePng(inFolder(folder, fileName), picture.b64, overwrite);
      onSaved(pictureLink(clean, fileName));
    } catch (e) {
      const text = errorText(e);
      if (errorCode(e) === 'EXISTS') {
        setExists(true);
        setError(t("'{name}'이(가) 이미 있습니다", "'{name}' already exists", { name: fileName }));
      } else {
        setError(text);
      }
    }
  }

  return (
    <div className="viewer-toolbar md-picture-prompt" data-testid="md-picture-prompt" data-own-escape="">
      <span>🖼 {t('이미지 이름', 'Image name')}</span>
      <input ref={field} data-testid="md-picture-name" value={name} onFocus={(e) => e.currentTarget.select()}
        onChange={(e) => {
          setName(e.target.value);
          setExists(false);
          setError('');
        }}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Escape') onCancel();
          else if (e.key === 'Enter') void save(exists);
        }} />
      <span>.{picture.ext}</span>
      <button type="button" data-testid="md-picture-save" onClick={() => void save(exists)}>
        {exists ? t('덮어쓰기', 'Overwrite') : t('저장', 'Save')}
      </button>
      <button type="button" data-testid="md-picture-cancel" onClick={onCancel}>{t('취소', 'Cancel')}</button>
      {error && <span className="viewer-error" data-testid="md-picture-error">{error}</span>}
    </div>
  );
}
