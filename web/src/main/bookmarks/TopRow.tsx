// The row under the menu bar: the project chip, then the bookmark bar.
import { useSettings } from '../../settings/store';
import type { ProjectCommands } from '../projects/commands';
import { ProjectBar } from '../projects/ProjectBar';
import type { BookmarkWindow } from './actions';
import { BookmarkBar } from './BookmarkBar';
import './bars.css';

export function TopRow({ projects, bookmarks, folder }: { projects: ProjectCommands; bookmarks: BookmarkWindow; folder: string | null }) {
  const s = useSettings();
  if (!s.projectBar && !s.bookmarkBar) return null;
  return (
    <div className="top-row">
      {s.projectBar && <ProjectBar c={projects} />}
      {s.bookmarkBar && <BookmarkBar bw={bookmarks} folder={folder} />}
    </div>
  );
}
