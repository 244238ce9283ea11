// A desktop shell for component tests: every command is missing, no events.
import { CommandError } from '../../shell/commandError';

export { CommandError, errorCode } from '../../shell/commandError';
export const invoke = async (cmd: string) => {
  throw new CommandError(`Command ${cmd} not found`, 'UNKNOWN_COMMAND');
};
export const shellOp = async () => {
  throw 'not here';
};
export const listen = async () => () => undefined;
export const windowLabel = () => 'main';
export const fileUrl = (p: string) => p;
