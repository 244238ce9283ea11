// @vitest-environment jsdom
// Every Korean text of the back end's sources has its English on the page:
// each string literal holding Hangul (adjacent literals joined, as the
// compiler joins them) is filled in as the back end fills it and must come
// out of `shownBackendText` without Hangul under the English interface. The
// texts that never reach the page are listed with the reason.
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { shownBackendText } from './backendText';
import { resetPageLang } from './lang';

// The tests run in web/; the back end's sources are beside it.
const root = join(process.cwd(), '..', 'src');
const HANGUL = /[\uAC00-\uD7A3]/;

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.(cpp|h|inc)$/.test(e.name) ? [path] : [];
  });
}

/** The C++ source without its comments, string literals kept. */
function withoutComments(text: string): string {
  return text.replace(/"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|\/\/[^\n]*|\/\*[\s\S]*?\*\//g, (m) => (m.startsWith('/') ? ' ' : m));
}

function unescape(literal: string): string {
  return literal.replace(/\\(n|t|"|'|\\)/g, (_, c: string) => ({ n: '\n', t: '\t' })[c] ?? c);
}

/** The Hangul literals of one file, adjacent literals joined. */
function koreanLiterals(text: string): string[] {
  const out: string[] = [];
  for (const m of withoutComments(text).matchAll(/"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*/g)) {
    const joined = [...m[0].matchAll(/"((?:[^"\\\n]|\\.)*)"/g)].map((p) => unescape(p[1])).join('');
    if (HANGUL.test(joined)) out.push(joined);
  }
  return out;
}

/**
 * Literals that are pieces of a longer text: the whole text as the back end
 * builds it around them.
 */
const UNENCODABLE = 'EUC-KR(으)로 저장할 수 없는 문자가 있어 저장하지 않았습니다: 😀 (U+1F600) 외 3자';
const PLUGIN_MISSING = '압축 안에서 64비트 WCX 플러그인(.wcx64)을 찾지 못했습니다';
const NOT_WRITABLE = '프로그램 폴더 /opt/bm에 쓸 수 없어 업데이트를 설치할 수 없습니다. 시스템 패키지로 설치된 프로그램은 패키지 관리자로 업데이트하세요';
const BUILT: Record<string, string> = {
  ' (코드 ': "'a.zip' 추출 실패 (코드 12)",
  ' 외 ': UNENCODABLE,
  '자': UNENCODABLE,
  '(으)로 저장할 수 없는 문자가 있어 저장하지 않았습니다: ': UNENCODABLE,
  '압축 안에서 64비트 ': PLUGIN_MISSING,
  ' 플러그인(.': PLUGIN_MISSING,
  '64)을 찾지 못했습니다': PLUGIN_MISSING,
  '프로그램 폴더 ': NOT_WRITABLE,
  '에 쓸 수 없어 업데이트를 설치할 수 없습니다. 시스템 패키지로 설치된 프로그램은 패키지 관리자로 업데이트하세요': NOT_WRITABLE,
  ' (외 ': "a.png: No space left on device (os error 28) (외 2개)",
  '개)': "a.png: No space left on device (os error 28) (외 2개)",
  '파일명에 ': '파일명에 \\ / : * ? " < > | 는 쓸 수 없습니다',
  '는 쓸 수 없습니다': '파일명에 \\ / : * ? " < > | 는 쓸 수 없습니다',
  ' 항목이 너무 큽니다': '풀기 실패: bin/ffmpeg 항목이 너무 큽니다',
  ')의 패키지가 없습니다': '업데이트 정보에 이 플랫폼(linux-x86_64)의 패키지가 없습니다',
  '업데이트 정보에 이 플랫폼(': '업데이트 정보에 이 플랫폼(linux-x86_64)의 패키지가 없습니다',
  "업데이트 정보의 버전 '": "업데이트 정보의 버전 '1.x'을 읽을 수 없습니다",
  "'을 읽을 수 없습니다": "업데이트 정보의 버전 '1.x'을 읽을 수 없습니다",
  '서버가 상태 ': '서버가 상태 404(으)로 답했습니다',
  '(으)로 답했습니다': '서버가 상태 404(으)로 답했습니다',
  "요청을 보내지 못했습니다: 헤더 '": "요청을 보내지 못했습니다: 헤더 'X-Key'의 값에 쓸 수 없는 문자가 있습니다",
  "'의 값에 쓸 수 없는 문자가 있습니다": "요청을 보내지 못했습니다: 헤더 'X-Key'의 값에 쓸 수 없는 문자가 있습니다",
  ', 파일 ': '서버에 올렸어요 (r12, 파일 3개).',
  '서버에 올렸어요 (r': '서버에 올렸어요 (r12, 파일 3개).',
  '개).': '저장 지점을 만들었어요 (파일 3개).',
  '저장 지점을 만들었어요 (파일 ': '저장 지점을 만들었어요 (파일 3개).',
  '되돌렸어요 (파일 ': '되돌렸어요 (파일 2개). 바뀌었던 파일은 휴지통에 있어요.',
  '개). 바뀌었던 파일은 휴지통에 있어요.': '되돌렸어요 (파일 2개). 바뀌었던 파일은 휴지통에 있어요.',
  '최신으로 받았어요 (r': '최신으로 받았어요 (r7).',
  " 시점으로 되돌린 저장 지점을 새로 만들었어요. 그 뒤의 기록도 그대로 남아 있어요.":
    "'fix the build' 시점으로 되돌린 저장 지점을 새로 만들었어요. 그 뒤의 기록도 그대로 남아 있어요.",
  " 시점으로 되돌린 내용이 '바뀐 파일'에 올라왔어요. 확인하고 '서버에 올리기'를 누르세요.":
    "r12 시점으로 되돌린 내용이 '바뀐 파일'에 올라왔어요. 확인하고 '서버에 올리기'를 누르세요.",
  ' — PATH에 두거나 설정에서 rclone 경로를 지정하세요.': 'rclone를 찾을 수 없습니다 (rclone): No such file — PATH에 두거나 설정에서 rclone 경로를 지정하세요.',
};

/**
 * Literals the page never shows: written into files, parsed from them, or
 * only compared.
 */
const NOT_SHOWN: Record<string, string> = {
  '되돌림: ': 'the message of the commit that goes back, written into the repository',
  ' 시점으로 (': 'the message of the commit that goes back, written into the repository',
};

/** A literal filled in as the back end fills it: placeholders, names in quotes, open brackets. */
function filled(literal: string): string {
  if (BUILT[literal]) return BUILT[literal];
  let text = literal.replace(/\{name\}|\{\d*\}/g, 'x1');
  if ((text.match(/'/g) ?? []).length % 2 === 1) text = text.startsWith("'") ? `'a.txt${text}` : `${text}a.txt'`;
  if ((text.match(/\(/g) ?? []).length > (text.match(/\)/g) ?? []).length) text += '12)';
  return text;
}

const speak = (lang: 'ko' | 'en') => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang }));
  resetPageLang();
};

const found = sources(root).flatMap((path) =>
  koreanLiterals(readFileSync(path, 'utf8')).map((literal) => ({ literal, where: relative(root, path) })));
const unique = [...new Map(found.map((f) => [f.literal, f])).values()].filter((f) => !(f.literal in NOT_SHOWN));

describe('every Korean text of the back end has its English', () => {
  beforeAll(() => speak('en'));
  afterAll(() => {
    localStorage.clear();
    resetPageLang();
  });

  it('finds the texts', () => {
    expect(unique.length).toBeGreaterThan(300);
  });

  it.each(unique.map((f) => [f.literal, f.where]))('%s (%s)', (literal) => {
    const english = shownBackendText(filled(literal));
    expect(english, `${filled(literal)} → ${english}`).not.toMatch(HANGUL);
  });

  it('keeps the Korean under the Korean interface', () => {
    speak('ko');
    for (const f of unique) expect(shownBackendText(filled(f.literal))).toBe(filled(f.literal));
    speak('en');
  });
});
