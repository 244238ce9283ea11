// The palette's entries for bookmarks and projects.
import { t } from '../../i18n/lang';
import type { PaletteCommand } from '../ops/menus/palette';
import type { ProjectCommands } from '../projects/commands';
import { askSaveNew } from '../projects/commands';
import { openProject } from '../projects/open';
import { readProjects } from '../projects/store';
import { type BookmarkWindow, runItem } from './actions';
import { displayName, flatten, readBookmarks } from './store';

/** One entry per bookmark (a link group's link under the group's name). */
export function bookmarkCommands(bw: BookmarkWindow): PaletteCommand[] {
  return flatten(readBookmarks()).map((item, i) => ({
    id: `bookmark:${i}`,
    title: `★ ${displayName(item)}`,
    hint: t('즐겨찾기 favorite {f}', 'favorite {f}', { f: item.path }),
    shortcut: '',
    ...(item.kind === 'folder' ? { path: item.path } : {}),
    run: () => void runItem(bw, item),
  }));
}

/** One entry per project, then saving the current tabs as one. */
export function projectCommands(c: ProjectCommands): PaletteCommand[] {
  return [
    ...readProjects().projects.map((p) => ({
      id: `project:${p.id}`,
      title: t('프로젝트: {name}', 'Project: {name}', { name: p.name }),
      hint: 'project workspace',
      shortcut: '',
      run: () => openProject(c.w, p),
    })),
    { id: 'project-save', title: t('현재 탭 구성을 프로젝트로 저장…', 'Save current tabs as a project…'), hint: 'project save workspace', shortcut: '', run: () => askSaveNew(c) },
  ];
}
