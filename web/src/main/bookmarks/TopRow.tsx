// The row under the menu bar: the project chip, then the bookmark bar.
import { useSettings } from '../../settings/store';
import type { ProjectCommands } from '../projects/commands';
import { ProjectBar } from '../projects/ProjectBar';
import type { BookmarkWindow } from './actions';
import { BookmarkBar } from './BookmarkBar';
import './bars.css';

export interface TopRowProps {
  projects: ProjectCommands;
  bookmarks: BookmarkWindow;
  folder: string | null;
  /** False until both panels are drawn at start: the row keeps its place, its bars come a moment later. */
  filled?: boolean;
}

export function TopRow({ projects, bookmarks, folder, filled = true }: TopRowProps) {
  const s = useSettings();
  if (!s.projectBar && !s.bookmarkBar) return null;
  return (
    <div className="top-row">
      {filled && s.projectBar && <ProjectBar c={projects} />}
      {filled && s.bookmarkBar && <BookmarkBar bw={bookmarks} folder={folder} />}
    </div>
  );
}
