// The INI colouring of settings files: comments, section headings, keys, the
// "=" and values. Its only state is whether the line has passed its "=".
import { StreamLanguage, type StringStream } from '@codemirror/language';

interface IniState { afterEquals: boolean }

export const iniParser = {
  name: 'ini',
  startState: (): IniState => ({ afterEquals: false }),
  token(stream: StringStream, state: IniState): string | null {
    if (stream.sol()) state.afterEquals = false;
    const atLineStart = stream.sol();
    if (stream.eatSpace()) return null;
    const ch = stream.peek();
    if ((ch === ';' || ch === '#') && stream.column() === stream.indentation()) {
      stream.skipToEnd();
      return 'comment';
    }
    if (atLineStart && ch === '[') {
      stream.skipToEnd();
      return 'heading';
    }
    if (state.afterEquals) {
      stream.skipToEnd();
      return 'string';
    }
    if (ch === '=') {
      stream.next();
      state.afterEquals = true;
      return 'operator';
    }
    stream.eatWhile((c) => c !== '=');
    return 'propertyName';
  },
};

export const iniLanguage = StreamLanguage.define(iniParser);
