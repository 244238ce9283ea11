// The smart-folder manager: saved whole-disk index queries shown as folders
// below "::smart". On this system the index is not available: previews and
// listings answer its error.
import { useCallback, useRef, useState } from 'react';
import { api } from '../../../../api/api';
import { newSmartFolderId } from '../../../../api/ids';
import { t } from '../../../../i18n/lang';
import { setJson } from '../../../../settings/storage';
import { KEYS, readSmartFolders } from '../../../../settings/stored';
import { SMART } from '../../../path/pathKinds';
import { useWindow } from '../../../services/context';
import { errorText } from '../../../services/toasts';
import { type SmartFolder, validateSmartFolder } from '../../flows/connections';
import { useLayeredDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import { ManagerFrame } from '../../ui/ManagerFrame';

export default function SmartManagerOverlay({ close }: OverlayProps<'smart-manager'>) {
  const { ops, win } = useWindow();
  const [list, setList] = useState<SmartFolder[]>(readSmartFolders);
  const [form, setForm] = useState<SmartFolder | null>(null);
  const [running, setRunning] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const closeForm = useCallback(() => setForm(null), []);
  useLayeredDismiss(box, close, form ? closeForm : null);
  const toast = ops.showToast;

  const store = (next: SmartFolder[]) => {
    setList(next);
    setJson(KEYS.smartFolders, next);
  };
  const save = () => {
    if (!form) return;
    const problem = validateSmartFolder(form, list);
    if (problem) return toast(problem, 'error');
    const record = { id: form.id, name: form.name.trim(), query: form.query.trim() };
    store(list.some((s) => s.id === record.id) ? list.map((s) => (s.id === record.id ? record : s)) : [...list, record]);
    setForm(null);
    toast(t('저장했습니다: {name}', 'Saved: {name}', { name: record.name }), 'ok');
  };
  const preview = async () => {
    if (!form || form.query.trim() === '') return toast(t('검색 질의를 입력하세요', 'Enter a search query'), 'error');
    setRunning(true);
    try {
      const hits = await api.everythingList(form.query.trim(), 5000);
      toast(t('{n}개 항목', '{n} items', { n: Array.isArray(hits) ? hits.length : 0 }), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    } finally {
      setRunning(false);
    }
  };
  const open = (s: SmartFolder) => {
    close();
    win.ctl.navigate(win.active.get(), `${SMART}\\${s.name}`);
  };

  return (
    <ManagerFrame
      box={box}
      className="smart-manager"
      title={<>🔎 {t('스마트 폴더', 'Smart folders')}</>}
      note={t(
        'Everything 질의를 폴더처럼 저장합니다. 열 때마다 결과가 실시간으로 갱신됩니다. 예: ext:pdf size:>5mb dm:lastweek (Everything이 실행 중이어야 합니다.)',
        'Save an Everything query as a folder. Results refresh live each time you open it. e.g. ext:pdf size:>5mb dm:lastweek (Everything must be running.)',
      )}
    >
      {form ? (
        <div className="manager-form">
          <label>{t('이름', 'Name')}<input name="name" value={form.name} placeholder={t('대용량 PDF', 'Large PDFs')} onChange={(e) => setForm({ ...form, name: e.target.value })} /></label>
          <label>{t('검색 질의 (EQL)', 'Search query (EQL)')}
            <input name="query" value={form.query} placeholder="ext:pdf size:>5mb dm:lastweek" onChange={(e) => setForm({ ...form, query: e.target.value })} />
          </label>
          <div className="dialog-buttons">
            <button disabled={running} onClick={() => void preview()}>{running ? t('실행 중…', 'Running…') : t('미리보기', 'Preview')}</button>
            <button onClick={closeForm}>{t('취소', 'Cancel')}</button>
            <button data-act="save" className="primary" onClick={save}>{t('저장', 'Save')}</button>
          </div>
        </div>
      ) : (
        <>
          <ul className="manager-list">
            {list.length === 0 && <li className="empty">{t('저장된 스마트 폴더가 없습니다', 'No saved smart folders')}</li>}
            {list.map((s) => (
              <li key={s.id}>
                <span className="badge">EQL</span>
                <span className="name">{s.name}</span>
                <small title={s.query}>{s.query}</small>
                <button onClick={() => open(s)}>{t('열기', 'Open')}</button>
                <button onClick={() => setForm({ ...s })}>{t('편집', 'Edit')}</button>
                <button onClick={() => {
                  store(list.filter((x) => x.id !== s.id));
                  toast(t('삭제했습니다: {name}', 'Removed: {name}', { name: s.name }), 'ok');
                }}>{t('삭제', 'Remove')}</button>
              </li>
            ))}
          </ul>
          <div className="dialog-buttons">
            <button className="primary" onClick={() => setForm({ id: newSmartFolderId(), name: '', query: '' })}>{t('+ 새 스마트 폴더', '+ New smart folder')}</button>
            <button onClick={close}>{t('닫기', 'Close')}</button>
          </div>
        </>
      )}
    </ManagerFrame>
  );
}
