// What a panel's location allows besides the file verbs. Each place says
// which of these it has, and an archive shown on top of a folder has a set of
// its own, so the parts of the window ask the location (`panelCan`,
// `placeCan` in `index.ts`) instead of testing what kind of place it is.

export type Ability =
  /**
   * Its path is a folder of the local disk: the back end watches it, a shell
   * can stand in it, boards and version control live there, its visits are
   * remembered and its folders open in new tabs.
   */
  | 'disk'
  /** Its rows are files of the local disk under their own paths (a virtual folder's too). */
  | 'localFiles'
  /**
   * Its rows are the listing of its path, not of an archive shown on top: it
   * is listed again, filtered, remembered per folder and left through the
   * history.
   */
  | 'listing';

/** The words an action takes where the place changes its meaning (context menus, the function bar). */
export type Words = 'local' | 'archive' | 'network';

export interface Location {
  readonly abilities: ReadonlySet<Ability>;
  readonly words: Words;
}

export const DISK: Location = { abilities: new Set(['disk', 'localFiles', 'listing']), words: 'local' };
export const VIRTUAL_LOCAL_FILES: Location = { abilities: new Set(['localFiles', 'listing']), words: 'local' };
export const REMOTE_FILES: Location = { abilities: new Set(['listing']), words: 'network' };
export const ARCHIVE_ENTRIES: Location = { abilities: new Set(), words: 'archive' };
