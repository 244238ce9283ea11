// The folder a panel shows as the file operations see it: every verb they
// use, each with the user's dialogs, served by the folder's own family
// (local, archive, remote). A verb that is absent is one the folder cannot
// do, and `refusal` says why in the words the user sees.
import { t } from '../../i18n/lang';
import type { SourceItem } from '../ops/flows/requests';
import type { Row, Side } from '../types';
import type { Folder, FolderVerb } from './folder';

export type Transfer = 'copy' | 'move';
export const transferText = (v: Transfer) => (v === 'copy' ? t('복사', 'Copy') : t('이동', 'Move'));

export type Verb = 'sendTo' | 'sendItems' | 'takeIn' | 'remove' | 'makeFolder' | 'makeFile' | 'rename' | 'view' | 'edit' | 'localCopy';

export interface FolderVerbs {
  /** F5/F6 here: the rows, which are no local files, leave through the folder's own dialog. */
  sendTo?(verb: Transfer, side: Side, rows: Row[]): void;
  /** Items of this folder (pasted or dropped) into the local folder the user typed. */
  sendItems?(verb: Transfer, items: SourceItem[], typed: string): Promise<void>;
  /** Items copied or moved into this folder; `typed` is the path that named it, `from` the panel they come from. */
  takeIn?(verb: Transfer, items: SourceItem[], typed: string, from?: Side): Promise<void>;
  /** The acted-on rows of the panel removed, after the folder's own confirmation. */
  remove?(side: Side, permanent: boolean): void;
  makeFolder?(side: Side, suggested: string): void;
  makeFile?(side: Side): void;
  rename?(side: Side, row: Row, newName: string): Promise<unknown>;
  view?(side: Side, row: Row, builtin: boolean): Promise<unknown>;
  edit?(side: Side, row: Row): Promise<unknown>;
  /** A local file holding a row's bytes, where the row's path names none (an archive's entry: its extracted copy). */
  localCopy?(row: Row): Promise<string>;
}

export interface ShownFolder extends FolderVerbs {
  /** The folder's path and the commands of its place. */
  readonly data: Folder;
  /** A typed path can name it; an archive cannot, and asks for its rows itself. */
  readonly addressed: boolean;
  can(verb: Verb): boolean;
  /** Why a verb this folder lacks is refused (null: nothing is said). */
  refusal(verb: Verb): string | null;
}

/** Which refusal of the place answers for each verb. */
const PLACE_REFUSAL: Record<Verb, FolderVerb | null> = {
  sendTo: null, sendItems: null, takeIn: 'receive', remove: 'change', makeFolder: 'create', makeFile: 'create', rename: 'change', view: null, edit: null,
  localCopy: null,
};

/**
 * A shown folder over `data` with `verbs`; a verb left out is refused with
 * `own` text where given, else with the place's words.
 */
export function shownFolder(data: Folder, verbs: FolderVerbs, own: Partial<Record<Verb, () => string>> = {}, addressed = true): ShownFolder {
  return {
    ...verbs,
    data,
    addressed,
    can: (verb) => typeof verbs[verb] === 'function',
    refusal: (verb) => {
      const why = own[verb];
      if (why) return why();
      const placeVerb = PLACE_REFUSAL[verb];
      return placeVerb === null ? null : data.refusal(placeVerb);
    },
  };
}
