// The sidebar's project manager: every project with its tabs, opening,
// ordering, updating, renaming, deleting and removing single tabs.
import { useState } from 'react';
import { t } from '../../i18n/lang';
import { tabName } from '../path/pathKinds';
import { useWindow } from '../services/context';
import { type ProjectCommands, askDelete, askRename, askSaveNew, leaveProject, makeShortcut, projectMenu, updateWithCurrent } from './commands';
import { openProject } from './open';
import { type Project, editProjects, moveProjectBy, readProjects, removeProjectTab, tabCount, useProjectsVersion } from './store';

function TabLines({ p, side, current }: { p: Project; side: 0 | 1; current: boolean }) {
  const { win } = useWindow();
  return (
    <div className="pj-side">
      <div className="sb-subhead">{side === 0 ? t('왼쪽', 'Left') : t('오른쪽', 'Right')}</div>
      {p.tabs[side].map((tab, i) => (
        <div key={i} className={`sb-row pj-tab${p.active[side] === i ? ' active' : ''}`} title={tab.cwd}>
          <span className="sb-name" onClick={() => win.ctl.navigate(win.active.get(), tab.cwd)}>{tabName(tab.cwd)}</span>
          {tab.lock !== 'none' && <span title={t('잠긴 탭', 'Locked tab')}>{tab.lock === 'allow' ? '📌' : '🔒'}</span>}
          {!current && (
            <button
              className="sb-icon-btn"
              title={t('이 탭 빼기', 'Remove this tab')}
              disabled={side === 0 && p.tabs[0].length <= 1}
              onClick={() => editProjects((s) => removeProjectTab(s, p.id, side, i))}
            >
              ✕
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

export function ProjectManager({ c }: { c: ProjectCommands }) {
  const { services } = useWindow();
  useProjectsVersion();
  const { projects, current } = readProjects();
  const [shown, setShown] = useState<ReadonlySet<string>>(new Set());
  const flip = (id: string) => setShown((s) => {
    const next = new Set(s);
    if (!next.delete(id)) next.add(id);
    return next;
  });

  return (
    <div className="sb-list pj-manager">
      {projects.length === 0 && <div className="sb-empty">{t('저장된 프로젝트가 없습니다', 'No saved projects yet')}</div>}
      {projects.map((p, i) => {
        const on = p.id === current;
        const open = shown.has(p.id);
        return (
          <div key={p.id} className={`pj-item${on ? ' on' : ''}`} data-project={p.name}>
            <div className="sb-row pj-head">
              <button className="sb-icon-btn" title={open ? t('접기', 'Collapse') : t('탭 보기', 'Show tabs')} onClick={() => flip(p.id)}>
                {open ? '▾' : '▸'}
              </button>
              <span
                className="sb-name pj-open"
                title={t('열기 — 저장된 탭 구성으로 전환 · 우클릭: 링크 복사 등', 'Open — switch to the saved tabs · right-click: copy link and more')}
                onClick={() => openProject(c.w, p)}
                onDoubleClick={() => askRename(c, p)}
                onContextMenu={(e) => {
                  e.preventDefault();
                  services.requestContextMenu(e.clientX, e.clientY, projectMenu(c, p, 'manager'));
                }}
              >
                {p.name}
              </span>
              <span className="sb-dim">{tabCount(p)}</span>
              <button className="sb-icon-btn" title={t('위로', 'Move up')} disabled={i === 0} onClick={() => editProjects((s) => moveProjectBy(s, p.id, -1))}>↑</button>
              <button className="sb-icon-btn" title={t('아래로', 'Move down')} disabled={i === projects.length - 1} onClick={() => editProjects((s) => moveProjectBy(s, p.id, 1))}>↓</button>
              <button className="sb-icon-btn" title={t('현재 탭 구성으로 갱신', 'Update with current tabs')} onClick={() => updateWithCurrent(c, p)}>⟳</button>
              <button className="sb-icon-btn" title={t('바탕 화면에 바로 가기 만들기', 'Create desktop shortcut')} onClick={() => void makeShortcut(c, p)}>↗</button>
              <button className="sb-icon-btn" title={t('이름 변경', 'Rename')} onClick={() => askRename(c, p)}>✎</button>
              <button className="sb-icon-btn" title={t('삭제', 'Delete')} onClick={() => askDelete(c, p)}>✕</button>
            </div>
            {open && (
              <div className="pj-tabs">
                {on && <div className="sb-note-line">{t('열려 있는 프로젝트입니다 — 탭을 바꾸면 그대로 저장됩니다', 'This project is open — tab changes are saved into it')}</div>}
                <TabLines p={p} side={0} current={on} />
                {p.dual && <TabLines p={p} side={1} current={on} />}
              </div>
            )}
          </div>
        );
      })}
      <div className="sb-buttons">
        <button className="sb-wide-btn" onClick={() => askSaveNew(c)}>{t('현재 탭 구성을 저장…', 'Save current tabs…')}</button>
        {current && <button className="sb-wide-btn" onClick={leaveProject}>{t('프로젝트 벗어나기', 'Leave project')}</button>}
      </div>
    </div>
  );
}
