// The project chip, first in the top bar row, and its pop-up of projects.
import { useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import { usePopupClose } from '../bookmarks/popup';
import { useServices } from '../services/context';
import { openSection } from '../sidebar/state';
import { type ProjectCommands, askSaveNew, leaveProject, makeShortcut, projectMenu, updateWithCurrent } from './commands';
import { openProject } from './open';
import { readProjects, tabCount, useProjectsVersion } from './store';

const POPUP_ROOM = 320;

export function ProjectBar({ c }: { c: ProjectCommands }) {
  const services = useServices();
  useProjectsVersion();
  const { projects, current } = readProjects();
  const cur = projects.find((p) => p.id === current) ?? null;
  const [at, setAt] = useState<{ left: number; top: number } | null>(null);
  const box = useRef<HTMLDivElement>(null);

  usePopupClose(at !== null, box, () => setAt(null));

  const toggle = (chip: HTMLElement) => {
    if (at) return setAt(null);
    const r = chip.getBoundingClientRect();
    setAt({ left: Math.max(0, Math.min(r.left, window.innerWidth - POPUP_ROOM)), top: r.bottom + 2 });
  };
  const run = (f: () => void) => () => {
    setAt(null);
    f();
  };

  return (
    <div className="project-menu" ref={box}>
      <button
        className={`project-chip${at ? ' open' : ''}${cur ? ' on' : ''}`}
        title={cur ? t('프로젝트: {name}', 'Project: {name}', { name: cur.name }) : t('프로젝트 (작업 공간)', 'Projects (workspaces)')}
        onClick={(e) => toggle(e.currentTarget)}
      >
        <span className="pj-glyph">💼</span>
        <span className="pj-name">{cur ? cur.name : t('프로젝트', 'Projects')}</span>
        <span className="pj-caret">▾</span>
      </button>
      {at && (
        <div className="pj-popup" style={{ left: at.left, top: at.top }}>
          {projects.length === 0 && (
            <div className="pj-empty">{t('저장된 프로젝트가 없습니다 — 지금 탭 구성을 저장해 보세요', 'No saved projects — save your current tabs to start')}</div>
          )}
          {projects.map((p) => (
            <div
              key={p.id}
              className={`pj-entry${p.id === current ? ' on' : ''}`}
              data-project={p.name}
              title={p.tabs[0].map((x) => x.cwd).join('\n')}
              onClick={run(() => openProject(c.w, p))}
              onContextMenu={(e) => {
                e.preventDefault();
                services.requestContextMenu(e.clientX, e.clientY, projectMenu(c, p, 'bar'));
              }}
            >
              <span className="pj-mark">{p.id === current ? '●' : ''}</span>
              <span className="pj-name">{p.name}</span>
              <span className="pj-count">{t('{n}탭', '{n} tabs', { n: tabCount(p) })}</span>
            </div>
          ))}
          <div className="pj-sep" />
          <div className="pj-entry pj-save" onClick={run(() => askSaveNew(c))}>
            <span className="pj-mark">＋</span>
            {t('현재 탭 구성을 새 프로젝트로 저장…', 'Save current tabs as a new project…')}
          </div>
          {cur && (
            <>
              <div className="pj-entry" onClick={run(() => updateWithCurrent(c, cur))}>
                <span className="pj-mark">⟳</span>
                {t("'{name}' 갱신", "Update '{name}'", { name: cur.name })}
              </div>
              <div className="pj-entry" onClick={run(() => void makeShortcut(c, cur))}>
                <span className="pj-mark">↗</span>
                {t("'{name}' 바탕 화면 바로 가기", "Desktop shortcut for '{name}'", { name: cur.name })}
              </div>
              <div className="pj-entry pj-leave" onClick={run(leaveProject)}>
                <span className="pj-mark">○</span>
                {t('프로젝트 벗어나기 (탭은 그대로)', 'Leave project (keep tabs open)')}
              </div>
            </>
          )}
          <div className="pj-entry" onClick={run(() => openSection('projects'))}>
            <span className="pj-mark">☰</span>
            {t('프로젝트 관리…', 'Manage projects…')}
          </div>
        </div>
      )}
    </div>
  );
}
