// Group frames and sticky notes. Like cards they carry `data-cv` marks for
// the board's one pointer handler; their text fields report through the
// board's stable `ObjectEdits`.
import { memo, useEffect, useRef } from 'react';
import { t } from '../../i18n/lang';
import type { CanvasGroup, CanvasNote } from '../model/types';
import { Handles, Ports } from './Handles';

export interface ObjectEdits {
  groupLabel(id: string, label: string | null): void;
  noteFocus(id: string): void;
  noteText(id: string, text: string): void;
  noteBlur(id: string): void;
}

/** A one-line editor: Enter and leaving commit, Escape closes (commit with null). */
export function LineEditor({ value, className, onDone }: { value: string; className: string; onDone(text: string | null): void }) {
  const field = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const finish = (text: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(text);
  };
  return (
    <input ref={field} className={className} defaultValue={value} data-cv="field"
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') finish(e.currentTarget.value);
        else if (e.key === 'Escape') finish(null);
      }}
      onBlur={(e) => finish(e.currentTarget.value)} />
  );
}

export const GroupBox = memo(function GroupBox(p: {
  group: CanvasGroup; selected: boolean; dropTarget: boolean; editing: boolean; dx: number; dy: number; edits: ObjectEdits;
}) {
  const g = p.group;
  const style = { transform: `translate(${g.x + p.dx}px, ${g.y + p.dy}px)`, width: g.w, height: g.h, '--cv-color': g.color } as React.CSSProperties;
  return (
    <div className={`cv-group${p.selected ? ' sel' : ''}${p.dropTarget ? ' drop' : ''}${g.color ? ' colored' : ''}`} data-cv="group" data-id={g.id} style={style}>
      <div className="cv-group-head" data-cv="group-head">
        {p.editing ? (
          <LineEditor value={g.label} className="cv-label-edit" onDone={(text) => p.edits.groupLabel(g.id, text)} />
        ) : (
          <span className="cv-group-label">{g.label || t('그룹', 'Group')}</span>
        )}
        <button className="cv-obj-btn" data-cv="color" title={t('색상', 'Color')}>●</button>
        <button className="cv-obj-btn" data-cv="group-fit" title={t('내용에 맞게 크기 조절', 'Fit size to contents')}>⤢</button>
        <button className="cv-obj-btn" data-cv="group-delete" title={t('그룹 삭제(내용은 유지)', 'Delete group (keeps contents)')}>×</button>
      </div>
      <Ports />
      <Handles />
    </div>
  );
});

export const NoteBox = memo(function NoteBox(p: { note: CanvasNote; dx: number; dy: number; focus: boolean; edits: ObjectEdits }) {
  const n = p.note;
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    if (p.focus) area.current?.focus();
  }, [p.focus]);
  const style = { transform: `translate(${n.x + p.dx}px, ${n.y + p.dy}px)`, width: n.w, height: n.h, '--cv-color': n.color } as React.CSSProperties;
  return (
    <div className={`cv-note${n.color ? ' colored' : ''}`} data-cv="note" data-id={n.id} style={style}>
      <div className="cv-note-head" data-cv="note-head">
        <span className="cv-grip">⠿</span>
        <button className="cv-obj-btn" data-cv="color" title={t('색상', 'Color')}>●</button>
        <button className="cv-obj-btn" data-cv="note-delete" title={t('노트 삭제', 'Delete note')}>×</button>
      </div>
      <textarea ref={area} className="cv-note-text" data-cv="field" value={n.text} placeholder={t('노트…', 'Note…')}
        onFocus={() => p.edits.noteFocus(n.id)} onBlur={() => p.edits.noteBlur(n.id)}
        onChange={(e) => p.edits.noteText(n.id, e.target.value)} />
      <Ports />
      <Handles />
    </div>
  );
});
