// The bookmark editor: type, name, the path or internal action, parameters
// and the other panel's folder of one bookmark.
import { useMemo, useRef, useState } from 'react';
import { t, tp } from '../../../../i18n/lang';
import { type EditorFields, applyEdit, initialFields, itemOf, savedName } from '../../../bookmarks/editor';
import { type BookmarkKind, editBookmarks, readBookmarks } from '../../../bookmarks/store';
import { ACTION_IDS, GROUP_LABELS, type ActionGroup, specOf } from '../../actions/table';
import { actionLabel } from '../../actions/labels';
import { useDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';

const KINDS: [BookmarkKind, string, string][] = [
  ['folder', '폴더', 'Folder'], ['file', '파일', 'File'], ['cli', 'CLI 실행', 'Run CLI'], ['command', '명령', 'Command'],
];

const PARAM_HELP = [
  '%P 현재 폴더  %T 반대 폴더  %N 파일명  %O 확장자 제외  %E 확장자  %S 선택 이름들  %P%S 선택 전체경로  %P%N 커서 전체경로  %L 선택 경로 목록파일  %F 선택 이름 목록파일  %% 리터럴 %',
  '%P source dir  %T target dir  %N file name  %O name w/o ext  %E ext  %S selected names  %P%S selected full paths  %P%N cursor full path  %L selected-paths list file  %F selected-names list file  %% literal %',
] as const;

const keyActions = () => ACTION_IDS.filter((id) => specOf(id).keys);

export default function BookmarkEditor({ overlay, close }: OverlayProps<'bm-edit'>) {
  const { target } = overlay;
  const actions = useMemo(keyActions, []);
  const [f, setF] = useState<EditorFields>(() => initialFields(readBookmarks(), target, actions[0]));
  const box = useRef<HTMLDivElement>(null);
  const pathField = useRef<HTMLInputElement>(null);
  useDismiss(box, close);
  const set = (part: Partial<EditorFields>) => setF((x) => ({ ...x, ...part }));
  const isNew = target.kind === 'new-item' || target.kind === 'new-link';
  const internal = f.kind === 'command' && f.internal;

  const save = () => {
    const item = itemOf(f);
    if (!item) {
      pathField.current?.focus();
      return;
    }
    editBookmarks((g) => applyEdit(g, target, item, savedName(f, item), f.name));
    close();
  };

  const pathLabel = f.kind === 'folder' ? t('폴더 경로', 'Folder path') : f.kind === 'file' ? t('파일 경로', 'File path')
    : f.kind === 'cli' ? t('실행 파일', 'Executable') : t('명령줄', 'Command line');
  const groups = Object.keys(GROUP_LABELS) as ActionGroup[];

  return (
    <div className="dialog-backdrop">
      <div
        ref={box}
        className="dialog bm-edit"
        role="dialog"
        aria-modal="true"
        aria-label={isNew ? t('북마크 추가', 'Add bookmark') : t('북마크 편집', 'Edit bookmark')}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Enter') {
            e.preventDefault();
            save();
          }
        }}
      >
        <h3>{isNew ? t('북마크 추가', 'Add bookmark') : t('북마크 편집', 'Edit bookmark')}</h3>
        <label className="bm-edit-row">
          <span>{t('타입', 'Type')}</span>
          <select value={f.kind} onChange={(e) => set({ kind: e.target.value as BookmarkKind })}>
            {KINDS.map(([k, ko, en]) => <option key={k} value={k}>{t(ko, en)}</option>)}
          </select>
        </label>
        <label className="bm-edit-row">
          <span>{t('이름', 'Name')}</span>
          <input className="bm-edit-name" autoFocus onFocus={(e) => e.target.select()} value={f.name} onChange={(e) => set({ name: e.target.value })} />
        </label>
        {f.kind === 'command' && (
          <div className="bm-edit-row bm-edit-switch">
            <button className={!f.internal ? 'on' : ''} onClick={() => set({ internal: false })}>{t('셸 명령', 'Shell command')}</button>
            <button className={f.internal ? 'on' : ''} onClick={() => set({ internal: true })}>{t('내부 동작', 'Internal action')}</button>
          </div>
        )}
        {internal ? (
          <label className="bm-edit-row">
            <span>{t('동작', 'Action')}</span>
            <select value={f.action} onChange={(e) => set({ action: e.target.value })}>
              {groups.map((g) => (
                <optgroup key={g} label={tp(GROUP_LABELS[g])}>
                  {actions.filter((id) => specOf(id).group === g).map((id) => <option key={id} value={id}>{actionLabel(id)}</option>)}
                </optgroup>
              ))}
            </select>
          </label>
        ) : (
          <label className="bm-edit-row">
            <span>{pathLabel}</span>
            <input
              ref={pathField}
              className="bm-edit-path"
              value={f.path}
              placeholder={f.kind === 'cli' ? 'notepad.exe' : undefined}
              onChange={(e) => set({ path: e.target.value })}
            />
          </label>
        )}
        {!internal && f.kind !== 'folder' && (
          <>
            <label className="bm-edit-row">
              <span>{f.kind === 'file' ? t('인수', 'Arguments') : t('매개변수', 'Parameters')}</span>
              <input value={f.params} placeholder={f.kind === 'file' ? '--flag %N' : '%P%N'} onChange={(e) => set({ params: e.target.value })} />
            </label>
            <p className="bm-edit-help">
              {f.kind === 'file' && `${t('인수를 입력하면 기본 앱 대신 실행 파일로 직접 실행합니다.', 'If arguments are given, the file is launched as a program instead of opening with its default app.')} `}
              {tp(PARAM_HELP)}
            </p>
          </>
        )}
        {f.kind === 'folder' && (
          <>
            <label className="bm-edit-row">
              <span>{t('반대쪽 폴더', 'Opposite panel')}</span>
              <input value={f.other} placeholder={t('(선택) 반대쪽 패널에서 열 폴더', '(optional) folder to open in the other panel')} onChange={(e) => set({ other: e.target.value })} />
            </label>
            <p className="bm-edit-help">
              {t('입력하면 이 북마크를 열 때 반대쪽 패널도 이 폴더로 함께 이동합니다.', 'If set, opening this bookmark also moves the other panel to this folder.')}
            </p>
          </>
        )}
        <div className="dialog-buttons">
          <button className="primary" onClick={save}>{t('저장', 'Save')}</button>
          <button onClick={close}>{t('취소', 'Cancel')}</button>
        </div>
      </div>
    </div>
  );
}
