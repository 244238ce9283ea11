// The sidebar left of the panels: a rail of section buttons and, expanded,
// one section with the month calendar of day notes below it. Everything it
// opens goes to the active panel.
import { useEffect, useState } from 'react';
import { t, tp } from '../../i18n/lang';
import { KEYS, readSidebarCalendarHeight, readSidebarWidth } from '../../settings/stored';
import { setRaw } from '../../settings/storage';
import { useSettings } from '../../settings/store';
import { lazyView } from '../../app/lazyView';
import { ActivityLog } from '../ops/ui/ActivityLog';
import type { ProjectCommands } from '../projects/commands';
import type { BookmarkWindow } from '../bookmarks/actions';
import { useWindow } from '../services/context';
import { FolderTree } from './FolderTree';
import { NoteEditor, NotesList, useNotes } from './Notes';
import { NetworkPlaces, RecentFolders } from './Places';
import { SECTIONS, pressSection, setCollapsed, shownSection, useSidebarState, visibleSections } from './state';
import './sidebar.css';

export interface SidebarProps {
  home: string;
  /** The active panel's folder; null for archives and virtual folders. */
  folder: string | null;
  projects: ProjectCommands;
  bookmarks: BookmarkWindow;
  /**
   * False until both panels are drawn at start: the frame keeps its place and
   * size, its section and calendar come a moment later.
   */
  filled?: boolean;
}

// Drawn only once both panels are: their code loads after the window's first frame.
const Calendar = lazyView(async () => ({ default: (await import('./Calendar')).Calendar }));
const ProjectManager = lazyView(async () => ({ default: (await import('../projects/ProjectManager')).ProjectManager }));
const BookmarkManager = lazyView(async () => ({ default: (await import('../bookmarks/BookmarkManager')).BookmarkManager }));

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Follows a pointer drag from a grip: `value` from the movement, stored on release. */
function dragGrip(e: React.MouseEvent, start: number, axis: 'x' | 'y', apply: (delta: number) => number, store: (v: number) => void) {
  e.preventDefault();
  const origin = axis === 'x' ? e.clientX : e.clientY;
  let last = start;
  const move = (m: MouseEvent) => {
    last = apply((axis === 'x' ? m.clientX : m.clientY) - origin);
  };
  const up = () => {
    document.removeEventListener('mousemove', move);
    document.removeEventListener('mouseup', up);
    store(last);
  };
  document.addEventListener('mousemove', move);
  document.addEventListener('mouseup', up);
}

export function Sidebar({ home, folder, projects, bookmarks, filled = true }: SidebarProps) {
  const settings = useSettings();
  const { ops, activity } = useWindow();
  const state = useSidebarState();
  const section = shownSection(state.section, settings.projectBar);
  const [width, setWidth] = useState(readSidebarWidth);
  const [calHeight, setCalHeight] = useState(readSidebarCalendarHeight);
  const notes = useNotes(settings.notesPath);
  const title = tp(SECTIONS.find((s) => s.id === section)!.title);

  useEffect(() => {
    if (state.collapsed) notes.close();
  }, [state.collapsed]);

  const rail = (
    <div className="sb-rail">
      <button
        className="sb-rail-btn sb-toggle"
        title={state.collapsed ? t('사이드바 펼치기', 'Expand sidebar') : t('사이드바 접기', 'Collapse sidebar')}
        onClick={() => setCollapsed(!state.collapsed)}
      >
        {state.collapsed ? '»' : '«'}
      </button>
      <div className="sb-rail-divider" />
      {visibleSections(settings.projectBar).map((s) => (
        <button
          key={s.id}
          className={`sb-rail-btn${!state.collapsed && s.id === section ? ' on' : ''}`}
          data-section={s.id}
          title={tp(s.title)}
          aria-label={tp(s.title)}
          onClick={() => {
            // A section chosen shows that section: an open note (written
            // when its editor goes) gives way to it.
            notes.close();
            pressSection(s.id, section);
          }}
        >
          {s.glyph}
        </button>
      ))}
      <div className="sb-rail-spacer" />
      <button className="sb-rail-btn" title={t('설정 (Ctrl+,)', 'Settings (Ctrl+,)')} aria-label={t('설정', 'Settings')} onClick={() => ops.runAction('settings')}>
        ⚙
      </button>
    </div>
  );
  if (state.collapsed) return <div className="sidebar collapsed">{rail}</div>;

  const body = !filled ? null : notes.open ? (
    <NoteEditor notes={notes} />
  ) : section === 'tree' ? (
    <FolderTree home={home} folder={folder} />
  ) : section === 'recent' ? (
    <RecentFolders />
  ) : section === 'network' ? (
    <NetworkPlaces />
  ) : section === 'notes' ? (
    <NotesList notes={notes} />
  ) : section === 'projects' ? (
    <ProjectManager c={projects} />
  ) : section === 'bookmarks' ? (
    <BookmarkManager bw={bookmarks} />
  ) : (
    <ActivityLog entries={activity} log={ops.activity} />
  );

  return (
    <div className="sidebar" data-section={section}>
      {rail}
      <div className="sb-frame" style={{ width }}>
        <div className="sb-head">
          <span className="sb-title">{title}</span>
          <button className="sb-head-btn" title={t('패널 접기', 'Collapse panel')} onClick={() => setCollapsed(true)}>
            «
          </button>
        </div>
        <div className="sb-body">{body}</div>
        {settings.sidebarCalendar && (
          <div className="sb-calendar" style={{ height: calHeight }}>
            <div
              className="sb-cal-grip"
              title={t('캘린더 높이 조절', 'Resize calendar')}
              onMouseDown={(e) => dragGrip(e, calHeight, 'y', (d) => {
                const h = clamp(calHeight - d, 150, 620);
                setCalHeight(h);
                return h;
              }, (h) => setRaw(KEYS.sidebarCalH, String(h)))}
            />
            {filled && <Calendar notes={notes} />}
          </div>
        )}
        <div
          className="sb-grip"
          title={t('너비 조절', 'Resize')}
          onMouseDown={(e) => dragGrip(e, width, 'x', (d) => {
            const w = clamp(width + d, 160, 480);
            setWidth(w);
            return w;
          }, (w) => setRaw(KEYS.sidebarWidth, String(w)))}
        />
      </div>
    </div>
  );
}
