// The month calendar below the sidebar: ISO week numbers, a dot on days with
// a note, a click opens (or first creates) the day's note, a right click its
// menu, and with Ctrl held a preview of the note beside the day.
import { useEffect, useMemo, useState } from 'react';
import { api } from '../../api/api';
import { MarkdownHtml } from '../../viewers/MarkdownHtml';
import { t } from '../../i18n/lang';
import { useWindow } from '../services/context';
import type { NotesState } from './Notes';
import { dayKey, dayNotes, monthGrid, monthTitle, weekdayNames } from './notes';

interface Preview {
  date: string;
  text: string;
  x: number;
  y: number;
}

const PREVIEW_W = 280;
const PREVIEW_MAX_H = 220;

/** Where the preview box goes: right of the cell, else left of it, kept inside the window. */
function previewPlace(cell: DOMRect): { x: number; y: number } {
  const right = cell.right + 8;
  const x = right + PREVIEW_W + 8 <= window.innerWidth ? right : Math.max(8, cell.left - 8 - PREVIEW_W);
  const y = Math.max(8, Math.min(cell.top, window.innerHeight - PREVIEW_MAX_H - 8));
  return { x, y };
}

function useCtrlHeld(): boolean {
  const [held, setHeld] = useState(false);
  useEffect(() => {
    const key = (e: KeyboardEvent) => setHeld(e.ctrlKey);
    const blur = () => setHeld(false);
    window.addEventListener('keydown', key);
    window.addEventListener('keyup', key);
    window.addEventListener('blur', blur);
    return () => {
      window.removeEventListener('keydown', key);
      window.removeEventListener('keyup', key);
      window.removeEventListener('blur', blur);
    };
  }, []);
  return held;
}

export function Calendar({ notes }: { notes: NotesState }) {
  const { services, win } = useWindow();
  const now = new Date();
  const [month, setMonth] = useState({ y: now.getFullYear(), m: now.getMonth() + 1 });
  const ctrl = useCtrlHeld();
  const [hover, setHover] = useState<{ date: string; cell: DOMRect } | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const withNotes = useMemo(() => dayNotes(notes.entries), [notes.entries]);
  const today = dayKey(now.getFullYear(), now.getMonth() + 1, now.getDate());

  useEffect(() => {
    const note = hover && ctrl ? withNotes.get(hover.date) : undefined;
    if (!hover || !note) {
      setPreview(null);
      return;
    }
    let live = true;
    api.readTextPreview(note.path, 65536).then((r) => {
      if (live && !r.binary) setPreview({ date: hover.date, text: r.text, ...previewPlace(hover.cell) });
    }, () => undefined);
    return () => {
      live = false;
    };
  }, [hover, ctrl, withNotes]);

  const step = (delta: number) => setMonth(({ y, m }) => {
    const d = new Date(y, m - 1 + delta, 1);
    return { y: d.getFullYear(), m: d.getMonth() + 1 };
  });

  const dayMenu = (e: React.MouseEvent, day: number) => {
    e.preventDefault();
    const date = dayKey(month.y, month.m, day);
    const note = withNotes.get(date);
    services.requestContextMenu(e.clientX, e.clientY, [
      { label: note ? t('메모 열기', 'Open note') : t('메모 만들기', 'Create note'), run: () => notes.openDay(month.y, month.m, day) },
      {
        label: t('메모 폴더 열기', 'Open notes folder'), sep: true, disabled: !notes.dir,
        run: () => notes.dir && win.ctl.navigate(win.active.get(), notes.dir),
      },
      ...(note ? [{ label: t('삭제 (휴지통)', 'Delete (Recycle Bin)'), sep: true, danger: true, run: () => notes.remove(note.path, date) }] : []),
    ]);
  };

  if (notes.error) return <div className="sb-empty sb-error">{notes.error}</div>;
  const names = weekdayNames();
  return (
    <div className="cal">
      <div className="cal-head">
        <button className="sb-icon-btn" title={t('이전 달', 'Previous month')} onClick={() => step(-1)}>‹</button>
        <span className="cal-title">{monthTitle(month.y, month.m)}</span>
        <button className="sb-icon-btn" title={t('다음 달', 'Next month')} onClick={() => step(1)}>›</button>
        <button className="sb-icon-btn cal-today" title={t('오늘로', 'Go to today')} onClick={() => setMonth({ y: now.getFullYear(), m: now.getMonth() + 1 })}>
          {t('오늘', 'Today')}
        </button>
      </div>
      <div className="cal-grid">
        <span className="cal-wk cal-dow" title={t('주 번호', 'Week number')}>{t('주', 'Wk')}</span>
        {names.map((n, i) => (
          <span key={i} className={`cal-dow${i === 0 ? ' sun' : i === 6 ? ' sat' : ''}`}>{n}</span>
        ))}
        {monthGrid(month.y, month.m).map((w, wi) => [
          <span key={`w${wi}`} className="cal-wk">{w.week}</span>,
          ...w.days.map((day, i) => {
            if (day === null) return <span key={`${wi}-${i}`} className="cal-cell empty" />;
            const date = dayKey(month.y, month.m, day);
            const cls = ['cal-cell', 'day', date === today && 'today', i === 0 && 'sun', i === 6 && 'sat', withNotes.has(date) && 'has-note'];
            return (
              <button
                key={date}
                className={cls.filter(Boolean).join(' ')}
                data-date={date}
                title={date}
                onClick={() => notes.openDay(month.y, month.m, day)}
                onContextMenu={(e) => dayMenu(e, day)}
                onMouseEnter={(e) => setHover({ date, cell: e.currentTarget.getBoundingClientRect() })}
                onMouseLeave={() => setHover(null)}
              >
                {day}
                {withNotes.has(date) && <span className="cal-dot" />}
              </button>
            );
          }),
        ])}
      </div>
      {preview && (
        <div className="cal-preview" style={{ left: preview.x, top: preview.y, width: PREVIEW_W, maxHeight: PREVIEW_MAX_H }}>
          <div className="cal-preview-head">{preview.date}</div>
          <MarkdownHtml text={preview.text} folder={notes.dir} className="cal-preview-text" testId="cal-preview" />
        </div>
      )}
    </div>
  );
}
