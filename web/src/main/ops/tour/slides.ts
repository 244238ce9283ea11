// The welcome tour's slides: a glyph, a title, a text and the key caps each
// shows. A key cap names an action's first key in the current key map, or its
// fallback when the action has none.
import type { TextPair } from '../../../i18n/lang';
import type { ActionId } from '../actions/table';
import { type Keymap, keysOf } from '../keys/keymap';

export type KeyCap = { fixed: string } | { action: ActionId; fallback: string };

export interface Slide {
  glyph: string;
  title: TextPair;
  text: TextPair;
  keys: readonly KeyCap[];
}

export const SLIDES: readonly Slide[] = [
  {
    glyph: '◧',
    title: ['brindlemoss에 오신 걸 환영합니다', 'Welcome to brindlemoss'],
    text: [
      '두 개의 패널로 일하는 현대적인 파일 관리자입니다. 30초면 꼭 필요한 것만 둘러볼 수 있어요.',
      'A modern two-panel file manager. This thirty-second tour shows you the essentials.',
    ],
    keys: [],
  },
  {
    glyph: '⇆',
    title: ['두 개의 패널', 'Two panels'],
    text: [
      '왼쪽·오른쪽 패널 사이를 Tab으로 오갑니다. 한쪽에서 고른 파일을 복사(F5)·이동(F6)하면 반대 패널 폴더로 들어갑니다. 하단의 F키 막대가 주요 작업을 보여줍니다.',
      'Move between the left and right panels with Tab. Copy (F5) or Move (F6) sends the selected files to the folder open in the other panel. The function-key bar at the bottom shows the main actions.',
    ],
    keys: [{ fixed: 'Tab' }, { action: 'copy', fallback: 'F5' }, { action: 'move', fallback: 'F6' }],
  },
  {
    glyph: '⌘',
    title: ['명령 팔레트로 무엇이든', 'Anything via the command palette'],
    text: [
      '외울 필요 없습니다. 명령 팔레트를 열고 입력하면 모든 기능을 퍼지 검색해 바로 실행합니다. 전체 단축키는 F1로 한눈에 볼 수 있어요.',
      'Nothing to memorize. Open the command palette and type to fuzzy-search and run any feature instantly. Press F1 for the full list of shortcuts.',
    ],
    keys: [{ action: 'palette', fallback: 'Ctrl+P' }, { action: 'cheatsheet', fallback: 'F1' }],
  },
  {
    glyph: '🔌',
    title: ['플러그인과 개인화', 'Plugins and personalization'],
    text: [
      '64비트 WCX(압축)·WFX(파일 시스템)·WDX(내용 필드) 플러그인을 그대로 씁니다. 테마·단축키·언어는 설정에서 바꿀 수 있어요. 지금 플러그인을 살펴보시겠어요?',
      '64-bit WCX (archive), WFX (file system) and WDX (content field) plug-ins work as they are. Change the theme, shortcuts and language in Settings. Why not have a look at the plug-ins now?',
    ],
    keys: [],
  },
];

export function keyCapText(cap: KeyCap, map: Keymap): string {
  if ('fixed' in cap) return cap.fixed;
  return keysOf(map, cap.action)[0] ?? cap.fallback;
}
