import { StringStream } from '@codemirror/language';
import { describe, expect, it } from 'vitest';
import { iniParser } from './iniLanguage';

/** The tokens of one line as [text, style] pairs (blanks left out). */
function tokens(line: string): [string, string][] {
  const state = iniParser.startState();
  const stream = new StringStream(line, 4, 2);
  const out: [string, string][] = [];
  while (!stream.eol()) {
    const style = iniParser.token(stream, state);
    if (style) out.push([stream.current(), style]);
    stream.start = stream.pos;
  }
  return out;
}

describe('INI colouring', () => {
  it.each([
    ['key = a = b', [['key ', 'propertyName'], ['=', 'operator'], ['a = b', 'string']]],
    ['  ; note here', [['; note here', 'comment']]],
    ['# note', [['# note', 'comment']]],
    ['[section]', [['[section]', 'heading']]],
    ['x [y]', [['x [y]', 'propertyName']]],
    ['k=v ; not a comment', [['k', 'propertyName'], ['=', 'operator'], ['v ; not a comment', 'string']]],
  ])('%s', (line, want) => {
    expect(tokens(line)).toEqual(want);
  });
});
