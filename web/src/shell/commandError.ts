/**
 * A command's failure as the back end answered it: the text shown to the
 * user, unchanged, and the machine-readable code beside it ('' when the
 * failure has none). What a failure means ("CANCELLED", "RENAME_EXISTS", …)
 * is read from the code, never from the text, which may quote a file name.
 */
export class CommandError extends Error {
  readonly code: string;

  constructor(message: string, code = '') {
    super(message);
    this.name = 'CommandError';
    this.code = code;
  }

  /** The text alone, as the rejection's string used to be. */
  override toString(): string {
    return this.message;
  }
}

/** The code of a command's failure; '' for anything else. */
export function errorCode(e: unknown): string {
  return e instanceof CommandError ? e.code : '';
}
