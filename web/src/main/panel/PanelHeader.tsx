// The panel header: places row (home, network, recent folders), the view
// switch, and the path row with back/forward, breadcrumb and path editor.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import type { Controller } from '../controller';
import { mostRecent } from './frecency';
import { NETWORK, RECENT, baseName, breadcrumb, displayName, parentPath } from '../path/pathKinds';
import { type ContextMenuItem, useWindow } from '../services/context';
import type { MenuOptions } from '../ops/menus/items';
import type { Side, ViewMode } from '../types';
import { type VcsStatus, vcsChipTitle } from './vcsStatus';
import { panelWords, placeCan } from '../places';

export interface PanelHeaderProps {
  side: Side;
  cwd: string;
  /** The title of the archive shown on top of `cwd` (its file and the folder inside), if any. */
  archiveTitle?: string | null;
  mode: ViewMode;
  canvasAllowed: boolean;
  vcs: VcsStatus | null;
  ctl: Controller;
  editing: boolean;
  setEditing(on: boolean): void;
  openMenu(x: number, y: number, items: ContextMenuItem[], opts?: MenuOptions): void;
}

const MODES: [ViewMode, string, [string, string], string][] = [
  ['detail', '☰', ['상세', 'Details'], 'Ctrl+1'],
  ['brief', '𝄛', ['브리프 (다열)', 'Brief (columns)'], 'Ctrl+2'],
  ['thumbs', '▦', ['썸네일', 'Thumbnails'], 'Ctrl+3'],
  ['canvas', '❖', ['캔버스', 'Canvas'], 'Ctrl+4'],
];

function PathEditor({ cwd, done }: { cwd: string; done: (path: string | null) => void }) {
  const [text, setText] = useState(cwd);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  return (
    <input
      ref={input}
      className="path-input"
      aria-label={t('경로', 'Path')}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') done(text);
        else if (e.key === 'Escape') done(null);
      }}
      onBlur={() => done(null)}
    />
  );
}

/** The breadcrumb of a folder of the disk: each step opens its folder, its chevron the folders beside it. */
function Breadcrumb({ side, cwd, ctl, editing, setEditing, openMenu }: PanelHeaderProps) {
  const crumbs = useRef<HTMLDivElement>(null);

  // The breadcrumb shows its right end whenever the folder changes or the bar resizes.
  useEffect(() => {
    const el = crumbs.current;
    if (!el) return;
    const toEnd = () => {
      el.scrollLeft = el.scrollWidth;
    };
    toEnd();
    const watch = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(toEnd);
    watch?.observe(el);
    return () => watch?.disconnect();
  }, [cwd, editing]);

  const siblingMenu = async (e: React.MouseEvent, path: string) => {
    e.stopPropagation();
    const parent = parentPath(path);
    if (parent === null) return;
    const { clientX, clientY } = e;
    let items: ContextMenuItem[];
    try {
      const rows = (await api.listDir(parent)).filter((r) => r.isDir && !r.hidden);
      rows.sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true, sensitivity: 'base' }));
      items = rows.map((r) => ({
        label: r.name,
        checked: r.path === path,
        run: () => ctl.navigate(side, r.path),
        middle: () => ctl.openPathInNewTab(side, r.path),
      }));
    } catch {
      items = [];
    }
    openMenu(clientX, clientY, items.length ? items : [{ label: t('형제 폴더 없음', 'No sibling folders'), disabled: true }]);
  };

  return (
    <>
      <div
        ref={crumbs}
        className="breadcrumb"
        title={t('빈 곳을 클릭하면 경로 직접 입력', 'Click empty space to type path directly')}
        onClick={(e) => e.target === e.currentTarget && setEditing(true)}
      >
        {breadcrumb(cwd).map((c, i) => (
          <span key={c.path} className="crumb">
            {i > 0 && <span className="crumb-sep">›</span>}
            <button className="crumb-label" onClick={() => ctl.navigate(side, c.path)} onAuxClick={(e) => e.button === 1 && ctl.openPathInNewTab(side, c.path)}>
              {shownText(c.label)}
            </button>
            {parentPath(c.path) !== null && (
              <button
                className="crumb-chev"
                title={`${t('형제 폴더', 'Sibling folders')}\n${t('가운데 클릭: 새 탭으로 열기', 'Middle-click: open in a new tab')}`}
                onClick={(e) => void siblingMenu(e, c.path)}
              >
                ▾
              </button>
            )}
          </span>
        ))}
      </div>
      <button className="path-edit" title={t('경로 직접 입력', 'Type path directly')} onClick={() => setEditing(true)}>
        ✎
      </button>
    </>
  );
}

/** Where the panel is: the path editor while typing, the archive's title, a virtual folder's name or the breadcrumb. */
function PathArea(p: PanelHeaderProps) {
  const { side, cwd, ctl } = p;
  if (p.editing) {
    return (
      <PathEditor
        cwd={cwd}
        done={(path) => {
          p.setEditing(false);
          if (path !== null) ctl.navigate(side, path);
        }}
      />
    );
  }
  if (p.archiveTitle) {
    return (
      <span className="archive-path" title={p.archiveTitle}>
        <span className="archive-chip">{t('압축', 'Archive')}</span> {p.archiveTitle}
      </span>
    );
  }
  if (!placeCan(cwd, 'disk')) {
    return (
      <span
        className="virtual-path"
        title={cwd === RECENT ? t('가상 폴더 — 전체 시스템의 최근 사용 항목', 'Virtual folder — recent items across the whole system') : cwd}
      >
        {displayName(cwd)}
      </span>
    );
  }
  return <Breadcrumb {...p} />;
}

/** The view switch: one button a view mode; the canvas only where boards can live. */
function ViewSwitch({ side, mode: current, canvasAllowed, ctl }: PanelHeaderProps) {
  return (
    <div className="view-switch" role="group">
      {MODES.map(([mode, glyph, label, keys]) => {
        const disabled = mode === 'canvas' && !canvasAllowed;
        return (
          <button
            key={mode}
            className={current === mode ? 'on' : undefined}
            aria-pressed={current === mode}
            disabled={disabled}
            title={
              disabled
                ? t('캔버스는 압축·가상·네트워크·브랜치 뷰에서 지원되지 않습니다', "Canvas isn't supported in archives, virtual/network folders, or branch view")
                : `${t(label[0], label[1])} (${keys})`
            }
            onClick={() => ctl.setViewMode(side, mode)}
          >
            {glyph}
          </button>
        );
      })}
    </div>
  );
}

/** The places row: home, the network, recent folders, the working copy's branch and the view switch. */
function PlacesRow(p: PanelHeaderProps) {
  const { side, cwd, ctl } = p;
  const { ops } = useWindow();
  const openVcs = (root: string) => ops.openOverlay({ kind: 'vcs', root });

  const recentMenu = (e: React.MouseEvent) => {
    const items: ContextMenuItem[] = mostRecent(ctl.frecency(), 12).map((path) => ({
      label: `${baseName(path) || path}  —  ${path}`,
      checked: path === cwd,
      run: () => ctl.navigate(side, path),
    }));
    const shown = items.length ? items : [{ label: t('최근 폴더 없음', 'No recent folders'), disabled: true }];
    p.openMenu(e.clientX, e.clientY, shown, { leaveCloses: true });
  };

  return (
    <div className="places-row">
      <button className="place" title={t('홈 폴더', 'Home folder')} onClick={() => ctl.navigate(side, ctl.home())}>
        ⌂
      </button>
      <button
        className={`place${panelWords({ cwd }) === 'network' ? ' on' : ''}`}
        title={t('네트워크 — WFX 플러그인 마운트 (FTP/SFTP 등)', 'Network — WFX plugin mounts (FTP/SFTP, …)')}
        onClick={() => ctl.navigate(side, NETWORK)}
      >
        🌐
      </button>
      <button className="place" title={t('최근 폴더', 'Recent folders')} onClick={recentMenu}>
        🕘
      </button>
      <span className="spacer" />
      {p.vcs && (
        <button className={`vcs-chip${p.vcs.dirty ? ' dirty' : ''}`} title={vcsChipTitle(p.vcs)} onClick={() => openVcs(p.vcs!.root)}>
          ⎇ {p.vcs.branch}
        </button>
      )}
      <ViewSwitch {...p} />
    </div>
  );
}

export function PanelHeader(p: PanelHeaderProps) {
  const { side, ctl } = p;
  return (
    <div className="panel-header">
      <PlacesRow {...p} />
      <div className="path-row">
        <button className="nav" title={t('뒤로 (Alt+←)', 'Back (Alt+←)')} onClick={() => ctl.goBack(side)}>
          ‹
        </button>
        <button className="nav" title={t('앞으로 (Alt+→)', 'Forward (Alt+→)')} onClick={() => ctl.goForward(side)}>
          ›
        </button>
        <PathArea {...p} />
      </div>
    </div>
  );
}
