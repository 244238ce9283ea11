// The sidebar's bookmark manager: the same groups as the bar, with buttons.
import { t } from '../../i18n/lang';
import { useWindow } from '../services/context';
import { type BookmarkWindow, askNewGroup, askRenameGroup, deleteGroup, runItem } from './actions';
import { KIND_GLYPH } from './BookmarkBar';
import {
  type BookmarkItem, displayName, editBookmarks, moveGroupBy, moveItemBy, readBookmarks, removeGroup, removeItem, useBookmarkVersion,
} from './store';

function Arrows({ index, count, move }: { index: number; count: number; move(delta: number): void }) {
  return (
    <>
      <button className="sb-icon-btn" title={t('위로', 'Move up')} disabled={index === 0} onClick={() => move(-1)}>↑</button>
      <button className="sb-icon-btn" title={t('아래로', 'Move down')} disabled={index === count - 1} onClick={() => move(1)}>↓</button>
    </>
  );
}

export function BookmarkManager({ bw }: { bw: BookmarkWindow }) {
  const { ops, services } = useWindow();
  useBookmarkVersion();
  const groups = readBookmarks();
  const edit = (target: Parameters<typeof ops.openOverlay>[0]) => ops.openOverlay(target);
  // A folder opens in the panel; a folder with another panel's folder, or anything else, runs.
  const open = (item: BookmarkItem) => item.kind === 'folder' && void runItem(bw, item);

  const itemRow = (item: BookmarkItem, name: string, onEdit: () => void, tail: React.ReactNode, cls: string) => (
    <div className={`sb-row bm-row ${cls}`} title={item.path}>
      <span className="sb-glyph">{item.icon || KIND_GLYPH[item.kind]}</span>
      <span className="sb-name bm-open" onClick={() => open(item)} onDoubleClick={onEdit}>{name}</span>
      {tail}
    </div>
  );

  return (
    <div className="sb-list bm-manager">
      {groups.length === 0 && <div className="sb-empty">{t('북마크가 없습니다', 'No bookmarks yet')}</div>}
      {groups.map((g, gi) => {
        const arrows = <Arrows index={gi} count={groups.length} move={(d) => editBookmarks((x) => moveGroupBy(x, gi, d))} />;
        if (g.link) {
          const onEdit = () => edit({ kind: 'bm-edit', target: { kind: 'link', group: gi } });
          return (
            <div key={gi} className="bm-group link" data-group={gi}>
              {itemRow(g.link, g.name, onEdit, <>
                {arrows}
                <button className="sb-icon-btn" title={t('편집', 'Edit')} onClick={onEdit}>✎</button>
                <button className="sb-icon-btn" title={t('제거', 'Remove')} onClick={() => editBookmarks((x) => removeGroup(x, gi))}>✕</button>
              </>, 'bm-link')}
            </div>
          );
        }
        return (
          <div key={gi} className="bm-group" data-group={gi}>
            <div className="sb-row bm-group-head">
              <span className="sb-glyph">📂</span>
              <span className="sb-name" title={t('이름 변경', 'Rename')} onClick={() => askRenameGroup(services, gi)}>{g.name}</span>
              <span className="sb-dim">{g.items.length}</span>
              {arrows}
              <button className="sb-icon-btn" title={t('항목 추가', 'Add item')} onClick={() => edit({ kind: 'bm-edit', target: { kind: 'new-item', group: gi, itemKind: 'folder' } })}>＋</button>
              <button className="sb-icon-btn" title={t('그룹 삭제', 'Delete group')} onClick={() => deleteGroup(services, gi)}>✕</button>
            </div>
            {g.items.map((item, ii) => {
              const onEdit = () => edit({ kind: 'bm-edit', target: { kind: 'item', group: gi, index: ii } });
              return (
                <div key={ii} className="bm-item-row">
                  {itemRow(item, displayName(item), onEdit, <>
                    <Arrows index={ii} count={g.items.length} move={(d) => editBookmarks((x) => moveItemBy(x, gi, ii, d))} />
                    <button className="sb-icon-btn" title={t('편집', 'Edit')} onClick={onEdit}>✎</button>
                    <button className="sb-icon-btn" title={t('제거', 'Remove')} onClick={() => editBookmarks((x) => removeItem(x, gi, ii))}>✕</button>
                  </>, 'bm-sub')}
                </div>
              );
            })}
          </div>
        );
      })}
      <div className="sb-buttons">
        <button className="sb-wide-btn" onClick={() => askNewGroup(services)}>{t('새 그룹', 'New group')}</button>
        <button className="sb-wide-btn" onClick={() => edit({ kind: 'bm-edit', target: { kind: 'new-link', itemKind: 'command' } })}>
          {t('북마크/명령 추가…', 'New bookmark/command…')}
        </button>
      </div>
    </div>
  );
}
