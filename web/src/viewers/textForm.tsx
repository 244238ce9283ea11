// A text file is written back in the form it was read in: its byte-order
// mark (which also picks the encoding) and its line endings. A text whose
// decoding replaced bytes is never written back; the view offers the other
// encodings instead.
import type { TextPreview } from '../api/records';
import { t } from '../i18n/lang';
import { ENCODINGS } from './frame';

export interface TextForm {
  /** The encoding a save writes. */
  encoding: string;
  /** Whether the file began with a byte-order mark. */
  bom: boolean;
  eol: '\n' | '\r\n' | '\r';
}

const EOLS: Record<string, TextForm['eol']> = { lf: '\n', crlf: '\r\n', cr: '\r' };

/** The form of a file read with `chosen`: a byte-order mark overrides the choice. */
export function formOf(read: TextPreview, chosen: string): TextForm {
  return { encoding: read.bom || chosen, bom: !!read.bom, eol: EOLS[read.eol ?? ''] ?? '\n' };
}

/** Every line break of the text in the file's own kind. */
export function withLineEndings(text: string, eol: TextForm['eol']): string {
  return eol === '\n' ? text.replace(/\r\n?/g, '\n') : text.replace(/\r\n|\r|\n/g, eol);
}

/** The text as a save sends it: the mark first when the file had one. */
export function withMark(text: string, form: TextForm): string {
  return form.bom ? `\uFEFF${text}` : text;
}

/** Both: the whole text in the file's form (editors that hold plain lines). */
export function inForm(text: string, form: TextForm): string {
  return withMark(withLineEndings(text, form.eol), form);
}

export const LOSSY_NOTE = (encoding: string) =>
  t('{enc}(으)로 읽을 수 없는 바이트가 있어 읽기 전용으로 열었습니다 (저장하면 내용이 손상됩니다). 다른 인코딩으로 열기:',
    'Some bytes are not valid {enc}, so the file opened read-only (saving would damage it). Open as:',
    { enc: labelOf(encoding) });

function labelOf(encoding: string): string {
  return ENCODINGS.find((e) => e.value === encoding)?.label ?? encoding.toUpperCase();
}

/** The note of a lossy read with one button per other encoding. */
export function LossyNote({ encoding, onChoose }: { encoding: string; onChoose(next: string): void }) {
  return (
    <div className="viewer-note viewer-lossy" data-testid="text-lossy">
      {LOSSY_NOTE(encoding)}
      {ENCODINGS.filter((e) => e.value !== encoding).map((e) => (
        <button type="button" key={e.value} data-enc={e.value} onClick={() => onChoose(e.value)}>{e.label}</button>
      ))}
    </div>
  );
}
