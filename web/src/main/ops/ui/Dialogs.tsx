// The one modal dialog (input or confirm) and the conflict sheet.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { formatSize, formatTime, shownText } from '../../../api/format';
import { fileUrl } from '../../../shell';
import { t } from '../../../i18n/lang';
import { IMAGE_EXTS, extOf } from '../../../viewers/extensions';
import {
  ALL_POLICIES, type ConflictItem, type ConflictPolicy, type ConflictRequest, type DialogRequest, currentExtension,
  initialSelection, newerSide, replaceExtension,
} from '../flows/requests';
import { useDismiss } from './dismiss';

type InputRequest = Extract<DialogRequest, { kind: 'input' }>;
type ConfirmRequest = Extract<DialogRequest, { kind: 'confirm' }>;

function InputDialog({ req, close }: { req: InputRequest; close(): void }) {
  const [value, setValue] = useState(req.value);
  const field = useRef<HTMLInputElement>(null);
  // Focused before the dialog is first painted: keys typed right after the
  // dialog appears belong to its field, never to the list behind it.
  useLayoutEffect(() => {
    const el = field.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(...initialSelection(req.value, req.password));
  }, [req]);
  const ok = () => {
    close();
    req.onOk(value);
  };
  const pickExt = (ext: string) => {
    const next = replaceExtension(value, ext);
    setValue(next);
    requestAnimationFrame(() => field.current?.setSelectionRange(...initialSelection(next)));
  };
  const current = currentExtension(value);
  return (
    <>
      <h3>{shownText(req.title)}</h3>
      {req.message && <p className="dialog-msg">{shownText(req.message)}</p>}
      <input
        ref={field}
        className="dialog-field"
        type={req.password ? 'password' : 'text'}
        value={value}
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Enter') ok();
        }}
      />
      {req.exts && req.exts.length > 0 && (
        <div className="dialog-exts" role="radiogroup" aria-label={t('확장자', 'Extension')}>
          {req.exts.map((x) => (
            <label key={x.value}>
              <input type="radio" checked={current === x.value.toLowerCase()} onChange={() => pickExt(x.value)} />
              {x.label ?? x.value.toUpperCase()}
            </label>
          ))}
        </div>
      )}
      <div className="dialog-buttons">
        <button className="primary" onClick={ok}>
          {req.okLabel ?? t('확인', 'OK')}
        </button>
        <button onClick={() => (close(), req.onCancel?.())}>{t('취소', 'Cancel')}</button>
      </div>
    </>
  );
}

function ConfirmDialog({ req, close }: { req: ConfirmRequest; close(): void }) {
  const press = (i: number) => {
    close();
    req.buttons[i]?.action();
  };
  useEffect(() => {
    const enter = (e: KeyboardEvent) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      e.stopPropagation();
      const primary = req.buttons.findIndex((b) => b.primary);
      press(primary >= 0 ? primary : 0);
    };
    window.addEventListener('keydown', enter, true);
    return () => window.removeEventListener('keydown', enter, true);
  });
  return (
    <>
      <h3>{shownText(req.title)}</h3>
      <p className="dialog-msg">{shownText(req.message)}</p>
      <div className="dialog-buttons">
        {req.buttons.map((b, i) => (
          <button key={i} className={[b.primary && 'primary', b.danger && 'danger'].filter(Boolean).join(' ') || undefined} onClick={() => press(i)}>
            {b.label}
          </button>
        ))}
      </div>
    </>
  );
}

export function Dialog({ req, close }: { req: DialogRequest; close(): void }) {
  const box = useRef<HTMLDivElement>(null);
  const cancel = useCallback(() => {
    close();
    if (req.kind === 'input') req.onCancel?.();
  }, [req, close]);
  useDismiss(box, cancel);
  return (
    <div className="dialog-backdrop">
      <div ref={box} className={`dialog dialog-${req.kind}`} role="dialog" aria-modal="true" aria-label={req.title}>
        {req.kind === 'input' ? <InputDialog req={req} close={close} /> : <ConfirmDialog req={req} close={close} />}
      </div>
    </div>
  );
}

const POLICY_TEXT: Record<ConflictPolicy, [string, string, string, string]> = {
  newer: ['더 새로운 것만', 'Newer only', '원본이 더 최신일 때만 덮어씀', 'Overwrite only when source is newer'],
  rename: ['이름 바꿔 유지', 'Keep both (rename)', '둘 다 보존 (이름 (2))', 'Keep both (name (2))'],
  overwrite: ['모두 덮어쓰기', 'Overwrite all', '대상을 원본으로 교체', 'Replace target with source'],
  skip: ['건너뛰기', 'Skip', '기존 항목 유지', 'Keep existing item'],
};

function Side({ item, which }: { item: ConflictItem; which: 'src' | 'dst' }) {
  const path = which === 'src' ? item.srcPath : item.dstPath;
  const size = which === 'src' ? item.srcSize : item.dstSize;
  const time = which === 'src' ? item.srcModified : item.dstModified;
  const newer = newerSide(item) === which;
  const image = !item.isDir && IMAGE_EXTS.has(extOf(item.name));
  return (
    <td className={newer ? 'newer' : undefined}>
      {image && <img className="conflict-pic" src={fileUrl(path)} alt="" />}
      {item.isDir ? t('<폴더>', '<folder>') : formatSize(size)}
      <br />
      {formatTime(time)}
      {newer && ` · ${t('최신', 'Newer')}`}
    </td>
  );
}

export function ConflictSheet({ req }: { req: ConflictRequest }) {
  const box = useRef<HTMLDivElement>(null);
  const cancel = useCallback(() => req.onResolve(null), [req]);
  useDismiss(box, cancel);
  const policies = ALL_POLICIES.filter((p) => (req.policies ?? ALL_POLICIES).includes(p));
  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog conflict-sheet" role="dialog" aria-modal="true">
        <h3>
          ⚠ {t('충돌', 'Conflict')} — {req.title}
        </h3>
        <p>{t('{total}개 중 {dup}개가 대상에 이미 있습니다', '{dup} of {total} already exist in the target', { total: req.totalCount, dup: req.items.length })}</p>
        <div className="conflict-table">
          <table>
            <thead>
              <tr>
                <th>{t('이름', 'Name')}</th>
                <th>{t('원본', 'Source')}</th>
                <th>{t('대상', 'Target')}</th>
              </tr>
            </thead>
            <tbody>
              {req.items.map((it) => (
                <tr key={it.srcPath}>
                  <td>{it.isDir ? `📁 ${shownText(it.name)}` : shownText(it.name)}</td>
                  <Side item={it} which="src" />
                  <Side item={it} which="dst" />
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="dialog-buttons">
          {policies.map((p) => {
            const [ko, en, tipKo, tipEn] = POLICY_TEXT[p];
            return (
              <button key={p} data-policy={p} className={p === 'newer' ? 'primary' : undefined} title={t(tipKo, tipEn)} onClick={() => req.onResolve(p)}>
                {t(ko, en)}
              </button>
            );
          })}
          <button onClick={cancel}>{t('취소', 'Cancel')}</button>
        </div>
      </div>
    </div>
  );
}
