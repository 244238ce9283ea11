// A desktop shell for component tests: every command is missing, no events.
export const invoke = async (cmd: string) => {
  throw `Command ${cmd} not found`;
};
export const shellOp = async () => {
  throw 'not here';
};
export const listen = async () => () => undefined;
export const windowLabel = () => 'main';
export const fileUrl = (p: string) => p;
