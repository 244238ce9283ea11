// A folder's board on its own, opened from its `.brindlemoss.vcanvas`: the
// board lists the folder itself, keeps its own cursor and selection, shows
// hidden entries, goes into folders and opens files with the desktop.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { api } from '../api/api';
import { t } from '../i18n/lang';
import CanvasView from './view/CanvasView';
import { parentPath } from '../paths';
import { shownErrorText as errorText } from '../i18n/backendText';
import type { Row } from '../main/types';
import type { ViewerProps } from '../viewers/registry';

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** Folders first, then names in natural order. */
const ordered = (rows: Row[]) => [...rows].sort((a, b) => Number(b.isDir) - Number(a.isDir) || collator.compare(a.name, b.name));

export function CanvasPreview({ initialPath }: { initialPath: string }) {
  const [cwd, setCwd] = useState(initialPath);
  const [rows, setRows] = useState<Row[] | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [cursor, setCursor] = useState(0);
  const [notice, setNotice] = useState<string | null>(null);

  useEffect(() => setCwd(initialPath), [initialPath]);
  useEffect(() => {
    let live = true;
    setRows(null);
    setFailed(null);
    setSelected(new Set());
    setCursor(0);
    api.listDir(cwd).then((list) => live && setRows(ordered(list as Row[])), (e) => live && setFailed(errorText(e)));
    return () => {
      live = false;
    };
  }, [cwd]);

  const open = useCallback((entry: Row) => {
    if (entry.isDir) setCwd(entry.path);
    else api.openPath(entry.path).catch((e) => setNotice(errorText(e)));
  }, []);
  const state = useMemo(() => ({ selected, cursor, entries: rows ?? [] }), [selected, cursor, rows]);

  if (failed !== null) return <div className="viewer-note" data-testid="viewer-failed">{failed}</div>;
  if (rows === null) return <div className="viewer-note">{t('불러오는 중…', 'Loading…')}</div>;
  return (
    <div className="canvas-preview" style={{ position: 'relative', display: 'flex', flex: 1, minHeight: 0, height: '100%' }}>
      <CanvasView
        cwd={cwd}
        rows={rows}
        state={state}
        isActive
        onCursor={setCursor}
        onOpen={open}
        onToggleSelect={(name) => setSelected((s) => {
          const next = new Set(s);
          if (next.has(name)) next.delete(name);
          else next.add(name);
          return next;
        })}
        onSelectMany={(names, additive) => setSelected((s) => new Set(additive ? [...s, ...names] : names))}
        onClearSelect={() => setSelected((s) => (s.size === 0 ? s : new Set()))}
        onRowContext={() => undefined}
        onUp={() => {
          const up = parentPath(cwd);
          if (up) setCwd(up);
        }}
        onNotice={(text) => setNotice(text)}
      />
      {notice && <div className="cv-blocked" data-testid="canvas-notice" onClick={() => setNotice(null)}>{notice}</div>}
    </div>
  );
}

export default function CanvasViewer({ descriptor }: ViewerProps<'canvas'>) {
  return <CanvasPreview initialPath={descriptor.path} />;
}
