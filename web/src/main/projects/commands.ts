// What the project bar, the manager and the palette do with a project:
// saving, updating, renaming, deleting, copying its link and making its
// desktop shortcut. Each asks through the window's dialogs and says what
// happened in a toast.
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { MenuItem } from '../ops/menus/items';
import type { MainServices } from '../services/context';
import { errorText } from '../services/toasts';
import { type ProjectWindow, openProject } from './open';
import {
  type Project, deleteProject, editProjects, readProjects, renameProject, saveNew, setCurrent, snapshot, updateLayout,
} from './store';

export interface ProjectCommands {
  w: ProjectWindow;
  services: Pick<MainServices, 'showToast' | 'requestDialog'>;
  dual(): boolean;
}

// The window's project commands, for parts that are drawn outside it (the palette).
let registered: ProjectCommands | null = null;
export const registerProjectCommands = (c: ProjectCommands) => {
  registered = c;
};
export const windowProjectCommands = (): ProjectCommands | null => registered;

const layoutOf = (c: ProjectCommands) => snapshot(c.w.tabs(), c.dual());

export function askSaveNew(c: ProjectCommands): void {
  const fallback = t('프로젝트 {n}', 'Project {n}', { n: readProjects().projects.length + 1 });
  c.services.requestDialog({
    kind: 'input', title: t('새 프로젝트로 저장', 'Save as new project'), value: fallback, okLabel: t('저장', 'Save'),
    onOk: (typed) => {
      const name = typed.trim() || fallback;
      editProjects((s) => saveNew(s, name, layoutOf(c)));
      c.services.showToast(t("프로젝트 '{name}' 저장됨", "Saved project '{name}'", { name }), 'info');
    },
  });
}

export function updateWithCurrent(c: ProjectCommands, p: Project): void {
  editProjects((s) => updateLayout(s, p.id, layoutOf(c)));
  c.services.showToast(t("프로젝트 '{name}' 갱신됨", "Updated project '{name}'", { name: p.name }), 'info');
}

export function askRename(c: ProjectCommands, p: Project): void {
  c.services.requestDialog({
    kind: 'input', title: t('프로젝트 이름 변경', 'Rename project'), value: p.name, okLabel: t('변경', 'Rename'),
    onOk: (typed) => typed.trim() && editProjects((s) => renameProject(s, p.id, typed.trim())),
  });
}

export function askDelete(c: ProjectCommands, p: Project): void {
  c.services.requestDialog({
    kind: 'confirm', title: t('프로젝트 삭제', 'Delete project'),
    message: t("'{name}' 프로젝트를 삭제할까요? 폴더나 파일은 지워지지 않습니다.", "Delete project '{name}'? No folders or files are removed.", { name: p.name }),
    buttons: [
      { label: t('취소', 'Cancel'), action: () => undefined },
      { label: t('삭제', 'Delete'), danger: true, primary: true, action: () => void editProjects((s) => deleteProject(s, p.id)) },
    ],
  });
}

export const leaveProject = () => void editProjects((s) => setCurrent(s, null));

export async function copyLink(c: ProjectCommands, p: Project, which: 'url' | 'command'): Promise<void> {
  try {
    const link = await api.projectLink(p.name);
    const text = link[which];
    await navigator.clipboard.writeText(text);
    c.services.showToast(which === 'url' ? t('링크 복사됨 — {text}', 'Link copied — {text}', { text }) : t('명령줄 복사됨', 'Command line copied'), 'ok');
  } catch (e) {
    c.services.showToast(t('복사하지 못했습니다: {err}', 'Could not copy: {err}', { err: errorText(e) }), 'error');
  }
}

export async function makeShortcut(c: ProjectCommands, p: Project): Promise<void> {
  try {
    const file = await api.createProjectShortcut(p.name, t("brindlemoss 프로젝트 '{name}' 열기", "Open brindlemoss project '{name}'", { name: p.name }));
    const base = String(file).split(/[\\/]/).pop() ?? String(file);
    c.services.showToast(t('바탕 화면에 바로 가기를 만들었습니다 — {file}', 'Desktop shortcut created — {file}', { file: base }), 'ok');
  } catch (e) {
    c.services.showToast(t('바로 가기를 만들지 못했습니다: {err}', 'Could not create shortcut: {err}', { err: errorText(e) }), 'error');
  }
}

/** The right-click menu of a project (bar order). */
export function projectMenu(c: ProjectCommands, p: Project, order: 'bar' | 'manager'): MenuItem[] {
  const open: MenuItem = { label: t('열기', 'Open'), run: () => openProject(c.w, p) };
  const update: MenuItem = { label: t('현재 탭 구성으로 갱신', 'Update with current tabs'), run: () => updateWithCurrent(c, p) };
  const links: MenuItem[] = [
    { label: t('링크 복사 (brindlemoss://…)', 'Copy link (brindlemoss://…)'), sep: true, run: () => void copyLink(c, p, 'url') },
    { label: t('명령줄 복사', 'Copy command line'), run: () => void copyLink(c, p, 'command') },
    { label: t('바탕 화면에 바로 가기 만들기', 'Create desktop shortcut'), run: () => void makeShortcut(c, p) },
  ];
  const rename: MenuItem = { label: t('이름 변경…', 'Rename…'), run: () => askRename(c, p) };
  const remove: MenuItem = { label: t('삭제', 'Delete'), danger: true, run: () => askDelete(c, p) };
  return order === 'bar'
    ? [open, update, ...links, { ...rename, sep: true }, remove]
    : [open, ...links, { ...update, sep: true }, rename, remove];
}
