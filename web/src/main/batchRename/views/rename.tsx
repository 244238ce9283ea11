// The batch-rename sheet: masks, find and replace, counter and case, and a
// live preview that marks what cannot be renamed before anything is.
import { useEffect, useMemo, useRef, useState } from 'react';
import { shownText } from '../../../api/format';
import { t } from '../../../i18n/lang';
import { useWindow } from '../../services/context';
import {
  type CaseConversion, DEFAULT_OPTIONS, type RenameOptions, applicable, buildPreview, counterNumbers, previewStatus,
} from '../masks';
import type { OverlayProps } from '../../ops/overlays/registry';
import '../rename.css';

const HELP: readonly [string, string, string][] = [
  ['[N]', '원래 이름 (확장자 제외)', 'Original name (no ext)'],
  ['[N1-3]', '이름 1~3번째 글자 — [N5-] 5번째부터, [N-3-] 뒤 3글자', 'Chars 1-3 — [N5-] from 5th, [N-3-] last 3'],
  ['[E]', '확장자', 'Extension'],
  ['[C]', '카운터 (아래 시작·증가·자릿수 사용)', 'Counter (uses start/step/digits below)'],
  ['[C10+2:3]', '인라인 카운터 — 시작 10, +2씩, 3자리', 'Inline counter — start 10, step 2, 3 digits'],
  ['[Caa+1]', '알파벳 카운터 aa, ab, ac…', 'Alphabetic counter aa, ab, ac…'],
  ['[P]', '부모 폴더 이름 · [G] 한 단계 위', 'Parent folder · [G] grandparent'],
  ['[Y]-[M]-[D]', '수정 날짜 (연-월-일) · [h][m][s] 시각', 'Modified date · [h][m][s] time'],
  ['[U]', '이후를 대문자로 · [L] 소문자 · [F] 단어 첫 글자 · [n] 원래대로', 'Uppercase following · [L] lower · [F] Title · [n] as-is'],
  ['[[', '대괄호 리터럴 [ · ]] 는 ]', 'Literal [ · ]] for ]'],
];

const CASES: readonly [CaseConversion, string, string][] = [
  ['none', '그대로', 'As is'],
  ['lower', '소문자', 'lowercase'],
  ['upper', '대문자', 'UPPERCASE'],
  ['firstUpper', '첫 글자만 대문자', 'First letter'],
  ['wordCaps', '단어마다 대문자', 'Every Word'],
];

const isNfd = (name: string) => name !== name.normalize('NFC');
const keep = (e: React.KeyboardEvent) => {
  if (e.key !== 'Escape') e.stopPropagation();
};

export default function RenameOverlay({ overlay, close }: OverlayProps<'rename'>) {
  const { ops } = useWindow();
  const box = useRef<HTMLDivElement>(null);
  const maskField = useRef<HTMLInputElement>(null);
  const [o, setO] = useState<RenameOptions>(DEFAULT_OPTIONS);
  const [counter, setCounter] = useState({ start: '1', step: '1', digits: '2' });
  const [help, setHelp] = useState(false);
  const set = (patch: Partial<RenameOptions>) => setO((v) => ({ ...v, ...patch }));
  const options = { ...o, ...counterNumbers(counter.start, counter.step, counter.digits) };
  const preview = useMemo(() => buildPreview(overlay.rows, options, overlay.existing), [overlay, JSON.stringify(options)]);
  const ready = applicable(preview);

  useSheetKeys(box, () => (help ? setHelp(false) : close()), close);

  const apply = () => {
    if (ready.length === 0) return;
    close();
    void ops.renames.applyBatch(overlay.side, ready.map((r) => ({ path: r.row.path, newName: r.newName })));
  };

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog mr-sheet" role="dialog" aria-modal="true" onKeyDown={keep}>
        <h3>
          {'✏ '}
          {t('일괄 이름 변경 — {count}개', 'Batch rename — {count} items', { count: overlay.rows.length })}
          <button className="mr-help-toggle" title={t('마스크 문법 도움말', 'Mask syntax help')} onClick={() => setHelp((h) => !h)}>
            ?
          </button>
        </h3>
        <p className="mr-hint">{t('마스크 문법은 ? 를 누르면 볼 수 있습니다', 'Press ? for the mask syntax')}</p>
        {help && (
          <ul className="mr-help">
            {HELP.map(([token, ko, en]) => (
              <li
                key={token}
                onClick={() => {
                  set({ nameMask: o.nameMask + token });
                  maskField.current?.focus();
                }}
              >
                <code>{token}</code> {t(ko, en)}
              </li>
            ))}
          </ul>
        )}
        <div className="mr-fields">
          <label>
            {t('이름 마스크', 'Name mask')}
            <input ref={maskField} className="mr-name-mask" autoFocus value={o.nameMask} onChange={(e) => set({ nameMask: e.target.value })} />
          </label>
          <label>
            {t('확장자', 'Extension')}
            <input className="mr-ext-mask" value={o.extMask} onChange={(e) => set({ extMask: e.target.value })} />
          </label>
          <label>
            {t('찾기', 'Find')}
            <input
              className={`mr-find${preview.findError ? ' error' : ''}`}
              placeholder={t('여러 개는 | 구분 · * ? 와일드카드', 'Multiple with | · * ? wildcards')}
              value={o.find}
              onChange={(e) => set({ find: e.target.value })}
            />
          </label>
          <label>
            {t('바꾸기', 'Replace')}
            <input
              className="mr-replace"
              placeholder={o.regex ? t('$1 캡처 사용 가능', '$1 captures allowed') : ''}
              value={o.replace}
              onChange={(e) => set({ replace: e.target.value })}
            />
          </label>
          <span className="mr-chips">
            <button className={o.caseSensitive ? 'on' : ''} title={t('대소문자 구분', 'Case sensitive')} onClick={() => set({ caseSensitive: !o.caseSensitive })}>
              Aa
            </button>
            <button className={o.regex ? 'on' : ''} title={t('정규식으로 해석', 'Treat as regex')} onClick={() => set({ regex: !o.regex })}>
              .*
            </button>
          </span>
          <label>
            {t('카운터 시작', 'Counter start')}
            <input className="mr-num" value={counter.start} onChange={(e) => setCounter((c) => ({ ...c, start: e.target.value }))} />
          </label>
          <label>
            {t('증가', 'Step')}
            <input className="mr-num" value={counter.step} onChange={(e) => setCounter((c) => ({ ...c, step: e.target.value }))} />
          </label>
          <label>
            {t('자릿수', 'Digits')}
            <input className="mr-num" value={counter.digits} onChange={(e) => setCounter((c) => ({ ...c, digits: e.target.value }))} />
          </label>
          <label>
            {t('대소문자', 'Case')}
            <select value={o.caseConversion} onChange={(e) => set({ caseConversion: e.target.value as CaseConversion })}>
              {CASES.map(([v, ko, en]) => (
                <option key={v} value={v}>
                  {t(ko, en)}
                </option>
              ))}
            </select>
          </label>
          <label
            title={t('맥에서 만든 자모 분리(NFD) 한글 이름을 윈도우 표준(NFC)으로 합칩니다', 'Compose Mac-made decomposed (NFD) names into the Windows standard (NFC)')}
          >
            <input type="checkbox" checked={o.nfc} onChange={(e) => set({ nfc: e.target.checked })} />
            {t('NFC로 맞추기', 'Normalize to NFC')}
          </label>
        </div>
        <div className="mr-preview">
          <table>
            <tbody>
              {preview.rows.map((r) => (
                <tr key={r.row.path} className={r.changed && r.invalid ? 'bad' : r.changed ? 'chg' : undefined}>
                  <td title={shownText(r.row.path)}>
                    {shownText(r.row.name)}
                    {isNfd(r.row.name) && <span className="mr-badge">NFD</span>}
                  </td>
                  <td>→</td>
                  <td className="mr-new">{shownText(r.newName)}</td>
                  <td className="mr-reason">{r.changed && r.invalid ? r.reason : ''}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="mr-footer">
          <span className="mr-status">{previewStatus(preview)}</span>
          <div className="dialog-buttons">
            <button onClick={close}>{t('취소', 'Cancel')} (Esc)</button>
            <button className="primary mr-apply" disabled={ready.length === 0} onClick={apply}>
              {t('적용', 'Apply')} ({ready.length})
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}

/** Escape (taken before the page sees it) and a press outside the box. */
function useSheetKeys(box: React.RefObject<HTMLElement | null>, escape: () => void, outside: () => void) {
  const latest = useRef({ escape, outside });
  latest.current = { escape, outside };
  useEffect(() => {
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) latest.current.outside();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      latest.current.escape();
    };
    document.addEventListener('mousedown', down, true);
    window.addEventListener('keydown', key, true);
    return () => {
      document.removeEventListener('mousedown', down, true);
      window.removeEventListener('keydown', key, true);
    };
  }, [box]);
}
