// A plug-in's question (`wfx-request`), one at a time: it does not close on
// presses outside; OK answers with the field, Cancel or Escape answers "no".
import { useEffect, useRef, useState } from 'react';
import { shownText } from '../../../../api/format';
import { t } from '../../../../i18n/lang';
import { useWindow } from '../../../services/context';
import { requestTitle } from '../../../places/remote';
import { useEscape } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import '../../ui/managers.css';

export default function WfxRequestOverlay({ overlay }: OverlayProps<'wfx-request'>) {
  const { ops } = useWindow();
  const req = overlay.req;
  const kind = Number(req.kind);
  const noInput = kind >= 8 && kind <= 10;
  const secret = kind === 2 || kind === 5;
  const [value, setValue] = useState(req.value ?? '');
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    setValue(req.value ?? '');
    field.current?.focus();
  }, [req]);
  const ok = () => ops.remote.answer(true, noInput ? '' : value);
  const cancel = () => ops.remote.answer(false, '');
  useEscape(cancel);
  useEffect(() => {
    if (!noInput) return;
    const enter = (e: KeyboardEvent) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      e.stopPropagation();
      ok();
    };
    window.addEventListener('keydown', enter, true);
    return () => window.removeEventListener('keydown', enter, true);
  });
  return (
    <div className="dialog-backdrop">
      <div className="dialog wfx-request" role="dialog" aria-modal="true" aria-label={requestTitle(req)}>
        <h3>
          🌐 <span className="chip">{req.plugin}</span> {requestTitle(req)}
        </h3>
        {req.text && <p className="dialog-msg">{shownText(req.text)}</p>}
        {!noInput && (
          <>
            <input
              ref={field}
              className="dialog-field"
              type={secret ? 'password' : 'text'}
              value={value}
              onChange={(e) => setValue(e.target.value)}
              onKeyDown={(e) => {
                e.stopPropagation();
                if (e.key === 'Enter') ok();
              }}
            />
            {secret && (
              <p className="note">
                {t('플러그인이 저장을 요청하면 비밀번호는 시스템 키링에 보관됩니다.', 'When the plugin asks to save it, the password is kept in the system keyring.')}
              </p>
            )}
          </>
        )}
        <div className="dialog-buttons">
          <button className="primary" onClick={ok}>{kind === 9 ? t('예', 'Yes') : t('확인', 'OK')}</button>
          {kind !== 8 && <button onClick={cancel}>{kind === 9 ? t('아니오', 'No') : t('취소', 'Cancel')}</button>}
        </div>
      </div>
    </div>
  );
}
