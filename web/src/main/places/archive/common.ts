// Words and small helpers the archive flows share.
import type { PluginDef } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { stemOf } from '../../../paths';
import { isCancellation } from '../../ops/jobs/jobs';
import { baseName } from '../../path/pathKinds';
import { errorText } from '../../services/toasts';
import type { Side } from '../../types';
import { PASSWORD_CANCELLED } from './extraction';
import { type ArchiveView, insideText } from './place';

export const other = (s: Side): Side => (s === 0 ? 1 : 0);
export const CANNOT_ADD = () => t('이 형식의 아카이브로는 추가할 수 없습니다', 'Cannot add to this archive format');
export const ARCHIVE_TO_ARCHIVE = () => t('아카이브에서 아카이브로는 추가할 수 없습니다', 'Cannot add directly from one archive to another');
export const NORMAL_FOLDERS_ONLY = () => t('일반 폴더로만 추출할 수 있습니다', 'Can only extract to a normal folder');
/** A cancelled job, or a cancelled password prompt (whose English text has no "취소"). */
export const cancelled = (e: unknown) => isCancellation(e) || errorText(e) === PASSWORD_CANCELLED();

/** "a;b, c  d" → ["a", "b", "c", "d"]. */
export function splitExtensions(text: string): string[] {
  return text.split(/[;,\s]+/).map((s) => s.trim()).filter((s) => s !== '');
}

/** A file's name without its last extension. */
export const stem = stemOf;

export const archiveShownName = (view: ArchiveView) => baseName(view.path) + insideText(view);

/** The success toast of an installed plug-in, by its kind. */
export function pluginAddedText(def: Partial<PluginDef> | null | undefined): string {
  if (def?.kind === 'wdx') {
    const n = def.fields?.length ?? 0;
    return t('WDX 플러그인 등록 ({n}개 필드) — ‘컬럼 구성’에서 컬럼을 추가하세요', 'WDX plugin added ({n} fields) — add columns in ‘Columns’', { n });
  }
  if (def?.kind === 'wfx') {
    return t("WFX 플러그인 등록 — 패널의 🌐 네트워크에서 '{name}'을(를) 열 수 있습니다", "WFX plugin added — open '{name}' from 🌐 Network in a panel", { name: def.name ?? '' });
  }
  return t('플러그인이 등록되었습니다', 'Plugin added');
}

