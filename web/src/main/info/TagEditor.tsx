// A file's comment and tags: edited here, saved together on request.
import { useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { errorText } from '../services/toasts';

export interface TagEditorProps {
  path: string;
  initial: { comment: string; tags: string[] };
  toast(message: string, type?: 'info' | 'ok' | 'error'): void;
}

/** The tags with a new one added when it is not blank and not there yet. */
export function withTag(tags: readonly string[], text: string): string[] {
  const tag = text.trim();
  return tag === '' || tags.includes(tag) ? [...tags] : [...tags, tag];
}

export function TagEditor({ path, initial, toast }: TagEditorProps) {
  const [comment, setComment] = useState(initial.comment);
  const [tags, setTags] = useState(initial.tags);
  const [pending, setPending] = useState('');
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const change = <T,>(set: (v: T) => void) => (v: T) => {
    set(v);
    setDirty(true);
  };
  const setTagsDirty = change(setTags);

  const save = () => {
    setSaving(true);
    const all = withTag(tags, pending);
    api.writeFileMeta(path, comment, all).then(() => {
      setTags(all);
      setPending('');
      setDirty(false);
      toast(t('주석·태그를 저장했습니다', 'Comment & tags saved'), 'ok');
    }, (e) => toast(errorText(e), 'error')).finally(() => setSaving(false));
  };

  const key = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    const adds = e.key === 'Enter' || e.key === ',' || (e.key === 'Tab' && pending.trim() !== '');
    if (adds) {
      e.preventDefault();
      setTagsDirty(withTag(tags, pending));
      setPending('');
    } else if (e.key === 'Backspace' && pending === '' && tags.length > 0) {
      e.preventDefault();
      setTagsDirty(tags.slice(0, -1));
    }
  };

  return (
    <section className="info-section info-meta">
      <h4>{t('주석 · 태그', 'Comment · Tags')} <span className="dim">{t('NTFS 스트림', 'NTFS stream')}</span></h4>
      <textarea rows={3} data-testid="info-comment" placeholder={t('이 파일에 대한 주석…', 'Comment about this file…')}
        value={comment} onChange={(e) => change(setComment)(e.target.value)} />
      <div className="info-tags">
        {tags.map((tag) => (
          <span key={tag} className="info-tag" data-tag={tag}>
            {tag}
            <button type="button" title={t('제거', 'Remove')} onClick={() => setTagsDirty(tags.filter((x) => x !== tag))}>×</button>
          </span>
        ))}
        <input data-testid="info-tag-field" placeholder={t('태그 추가 (Enter)', 'Add tag (Enter)')} value={pending}
          onChange={(e) => {
            setPending(e.target.value);
            setDirty(true);
          }} onKeyDown={key} />
      </div>
      <button type="button" data-testid="info-meta-save" disabled={!dirty || saving} onClick={save}>
        {saving ? t('저장 중…', 'Saving…') : t('주석·태그 저장', 'Save comment & tags')}
      </button>
    </section>
  );
}
