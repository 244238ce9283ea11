// One panel: its tabs, header, the list in the panel's view mode, and footer.
import { memo, useCallback, useEffect, useMemo, useState } from 'react';
import { t } from '../../i18n/lang';
import { type ColumnPreset, findPreset } from '../../settings/columns';
import { LIST_THUMB_PX, listRowHeight } from '../../settings/thumbsizes';
import type { Settings } from '../../settings/settings';
import type { Controller } from '../controller';
import { minColumnWidth } from '../list/columns';
import type { ContentValueCache } from '../list/contentValues';
import { BriefList } from '../list/BriefList';
import { DetailList } from '../list/DetailList';
import type { GridInfo } from '../list/geometry';
import { ThumbGrid } from '../list/ThumbGrid';
import { panelCan, placeCan } from '../places';
import { archiveTitle } from '../places/archive/place';
import type { MenuOptions } from '../ops/menus/items';
import type { ContextMenuItem } from '../services/context';
import { TabBar } from '../tabs/TabBar';
import type { TabList } from '../tabs/tabOps';
import type { Side, ViewMode } from '../types';
import { footerText, shownCount } from './footer';
import type { PanelState } from './panelState';
import { visibleRows } from './panelState';
import { CanvasPanel } from './CanvasPanel';
import { PanelHeader } from './PanelHeader';
import { PanelOps, usePanelBody, useQuickSearchText } from '../ops/OpsRoot';
import { useVcsStatus } from './vcsStatus';

export interface PanelProps {
  side: Side;
  state: PanelState;
  active: boolean;
  dual: boolean;
  mode: ViewMode;
  thumbSize: number;
  loading: boolean;
  tabs: TabList;
  settings: Settings;
  presetId: string;
  editRequest: number;
  /** False until both panels are drawn at start: the version-control status is asked for after that. */
  drawn?: boolean;
  values: ContentValueCache;
  valuesVersion: number;
  ctl: Controller;
  keys: (action: string) => string;
  activate(side: Side): void;
  setGrid(side: Side, info: GridInfo): void;
  choosePreset(side: Side, id: string): void;
  setColumnWidth(presetId: string, key: string, width: number): void;
  openMenu(x: number, y: number, items: ContextMenuItem[], opts?: MenuOptions): void;
}

export const Panel = memo(function Panel(p: PanelProps) {
  const { side, state, ctl, settings } = p;
  const [editing, setEditing] = useState(false);
  const rows = visibleRows(state, { showHidden: settings.showHidden });
  const onDisk = panelCan(state, 'disk');
  const vcs = useVcsStatus(state.cwd, onDisk && settings.gitDecorations !== false && p.drawn !== false, state.entries);
  const footer = useMemo(() => footerText(rows, state.selected), [rows, state.selected]);

  useEffect(() => {
    if (p.editRequest > 0) setEditing(true);
  }, [p.editRequest]);

  const onCursor = useCallback((i: number) => ctl.setCursor(side, i), [ctl, side]);
  const onOpen = useCallback((i: number) => {
    const row = ctl.rowsOf(side)[i];
    if (row) ctl.openRow(side, row);
  }, [ctl, side]);
  const body = usePanelBody(side);
  const quickSearch = useQuickSearchText(side);
  const onGrid = useCallback((g: GridInfo) => p.setGrid(side, g), [p.setGrid, side]);

  const presets: ColumnPreset[] = settings.columnPresets;
  const preset = findPreset(presets, p.presetId);
  const presetMenu = (x: number, y: number) =>
    p.openMenu(x, y, [
      ...presets.map((pr) => ({ label: pr.name, checked: pr.id === preset.id, run: () => p.choosePreset(side, pr.id) })),
      { separator: true },
      { label: t('컬럼 구성…', 'Configure columns…'), disabled: true },
    ]);

  const canvasAllowed = onDisk && !state.branch;
  const shown: ViewMode = p.mode === 'canvas' && !canvasAllowed ? 'thumbs' : p.mode;
  const common = {
    side,
    rows,
    cursor: state.cursor,
    selected: state.selected,
    active: p.active,
    onCursor,
    onOpen,
    onGrid,
    git: vcs?.entries,
    pathTips: !placeCan(state.cwd, 'disk') || state.branch,
  };
  const listThumb = LIST_THUMB_PX[settings.listThumbs] ?? 0;
  const rowHeight = listRowHeight(settings.listThumbs);

  return (
    <section
      className={`panel${p.active ? ' active' : ''}`}
      data-panel={side}
      data-cwd={state.cwd}
      aria-label={side === 0 ? t('왼쪽 패널', 'Left panel') : t('오른쪽 패널', 'Right panel')}
      onMouseDownCapture={() => p.activate(side)}
    >
      <TabBar
        side={side}
        list={p.tabs}
        dual={p.dual}
        settings={settings}
        ctl={ctl}
        keys={p.keys}
        activate={() => p.activate(side)}
        openMenu={p.openMenu}
      />
      <PanelHeader
        side={side}
        cwd={state.cwd}
        archiveTitle={archiveTitle(state)}
        mode={p.mode}
        canvasAllowed={canvasAllowed}
        vcs={vcs}
        ctl={ctl}
        editing={editing}
        setEditing={setEditing}
        openMenu={p.openMenu}
      />
      {state.branch && (
        <div className="branch-bar">
          <span>
            ⑃{' '}
            {t('브랜치 뷰 — 하위 폴더 전체 파일 {n}개', 'Branch view — {n} files across subfolders', {
              n: shownCount(rows),
            })}
          </span>
          <button title={t('브랜치 뷰 닫기 (Esc)', 'Close branch view (Esc)')} onClick={() => ctl.toggleBranchView(side)}>
            ✕
          </button>
        </div>
      )}
      <div className="panel-body" {...body}>
        {shown === 'detail' && (
          <DetailList
            {...common}
            columns={preset.columns}
            sortKey={state.sortKey}
            sortAsc={state.sortAsc}
            rowHeight={rowHeight}
            listThumb={listThumb}
            minColumnWidth={minColumnWidth(settings.colMinWidth)}
            onSort={(key) => ctl.sortBy(side, key)}
            onColumnWidth={(key, w) => p.setColumnWidth(preset.id, key, w)}
            onPresetMenu={presetMenu}
            values={panelCan(state, 'listing') ? p.values : undefined}
            valuesVersion={p.valuesVersion}
          />
        )}
        {shown === 'brief' && <BriefList {...common} rowHeight={rowHeight} />}
        {shown === 'canvas' && <CanvasPanel side={side} state={state} rows={rows} active={p.active} onGrid={onGrid} />}
        {shown === 'thumbs' && <ThumbGrid {...common} size={p.thumbSize} pictures={onDisk} />}
        {p.loading && <div className="loading">{t('불러오는 중…', 'Loading…')}</div>}
        <PanelOps side={side} host={body.ref} />
      </div>
      <div className="panel-footer">{quickSearch ?? footer}</div>
    </section>
  );
});
