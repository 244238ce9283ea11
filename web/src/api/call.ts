import { invoke } from '../shell';
import { COMMAND_KEYS, type CommandArgs, type CommandName } from './commandTable.gen';

/**
 * Builds the argument object of a command: the command's keys in their order,
 * values left `undefined` omitted, `null` kept (the dispatcher reads a null as
 * an absent value where the command allows one).
 */
export function commandPayload<C extends CommandName>(cmd: C, args: CommandArgs[C]): Record<string, unknown> {
  const given = args as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const key of COMMAND_KEYS[cmd] as readonly string[]) {
    if (given[key] !== undefined) out[key] = given[key];
  }
  return out;
}

/**
 * Invokes one command; the promise rejects with a CommandError (the back
 * end's text unchanged, and its code). The command comes first among the
 * type arguments so that its arguments are always checked against its row:
 * `call<'list_dir', FileEntry[]>('list_dir', { path })`.
 */
export function call<C extends CommandName, T = unknown>(cmd: C, args: CommandArgs[C]): Promise<T> {
  return invoke<T>(cmd, commandPayload(cmd, args));
}
