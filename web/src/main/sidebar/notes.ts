// Notes and day notes: their file names, the month grid of the calendar, and
// creating a note without ever writing over a file that is already there.
import type { Api } from '../../api/api';
import type { FileEntry } from '../../api/records';
import { pageLang, t } from '../../i18n/lang';
import { joinLocal } from '../path/pathKinds';
import { errorCode } from '../services/toasts';

/** A note's file name from what the user typed: path and reserved characters become "_". */
export function noteFileName(typed: string): string {
  const name = typed.trim().replace(/[\\/:*?"<>|]/g, '_') || t('메모', 'Note');
  return `${name}.md`;
}

const pad = (n: number, w = 2) => String(n).padStart(w, '0');

/** "2024-05-09" for a day (month 1–12). */
export const dayKey = (y: number, m: number, d: number) => `${pad(y, 4)}-${pad(m)}-${pad(d)}`;
export const dayNoteName = (y: number, m: number, d: number) => `${dayKey(y, m, d)}.md`;

const DAY_NOTE = /^(\d{4}-\d{2}-\d{2})\.md$/i;

/** The days that have a note: files named by a date with ".md" (any case). */
export function dayNotes(entries: readonly FileEntry[]): Map<string, FileEntry> {
  const out = new Map<string, FileEntry>();
  for (const e of entries) {
    const m = DAY_NOTE.exec(e.name);
    if (!e.isDir && m) out.set(m[1], e);
  }
  return out;
}

/** The notes of the folder, newest first. */
export function noteList(entries: readonly FileEntry[]): FileEntry[] {
  return entries.filter((e) => !e.isDir && /\.md$/i.test(e.name)).sort((a, b) => b.modified - a.modified);
}

export const noteTitle = (name: string) => name.replace(/\.md$/i, '');

/** ISO 8601 week number of a date (its Thursday decides the year). */
export function isoWeek(y: number, m: number, d: number): number {
  const date = new Date(Date.UTC(y, m - 1, d));
  const day = date.getUTCDay() || 7;
  date.setUTCDate(date.getUTCDate() + 4 - day);
  const yearStart = Date.UTC(date.getUTCFullYear(), 0, 1);
  return Math.ceil(((date.getTime() - yearStart) / 86_400_000 + 1) / 7);
}

export interface CalendarWeek {
  week: number;
  /** Seven cells from Sunday; null before the first and after the last day. */
  days: (number | null)[];
}

/** The month's rows: leading empty cells, then the days, each row with its Thursday's week number. */
export function monthGrid(y: number, m: number): CalendarWeek[] {
  const first = new Date(y, m - 1, 1).getDay();
  const count = new Date(y, m, 0).getDate();
  const cells: (number | null)[] = [...Array(first).fill(null), ...Array.from({ length: count }, (_, i) => i + 1)];
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: CalendarWeek[] = [];
  for (let i = 0; i < cells.length; i += 7) {
    const days = cells.slice(i, i + 7);
    // Thursday of this row: the Sunday's date plus four days.
    const sunday = new Date(y, m - 1, 1 - first + i);
    const thursday = new Date(sunday.getFullYear(), sunday.getMonth(), sunday.getDate() + 4);
    weeks.push({ week: isoWeek(thursday.getFullYear(), thursday.getMonth() + 1, thursday.getDate()), days });
  }
  return weeks;
}

const EN_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
export const monthTitle = (y: number, m: number) => t('{y}년 {m}월', '{month} {y}', { y, m, month: EN_MONTHS[m - 1] });
export const weekdayNames = () => (pageLang() === 'ko' ? ['일', '월', '화', '수', '목', '금', '토'] : ['S', 'M', 'T', 'W', 'T', 'F', 'S']);

export type NoteApi = Pick<Api, 'createFile' | 'writeTextFile'>;

/**
 * The note's path, created with its heading when it is not there yet. The
 * file is made exclusively first, so a note that exists (or appears
 * meanwhile) is opened as it is and never written over.
 */
export async function ensureNote(api: NoteApi, dir: string, fileName: string, heading: string): Promise<{ path: string; created: boolean }> {
  const path = joinLocal(dir, fileName);
  try {
    await api.createFile(dir, fileName);
  } catch (e) {
    if (errorCode(e) === 'EXISTS') return { path, created: false };
    throw e;
  }
  await api.writeTextFile(path, `# ${heading}\n\n`);
  return { path, created: true };
}
