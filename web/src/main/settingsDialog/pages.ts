// The settings dialog's navigation: groups of pages in their order, each
// page's label and search words, and where an opening request lands.
import { type TextPair, tp } from '../../i18n/lang';
import type { SettingDescriptor, SettingGroup } from '../../settings/descriptors';

export type PageId =
  | 'general' | 'layout' | 'files' | 'fileops' | 'viewing' | 'previewmap' | 'canvas'
  | 'theme' | 'bgeffect' | 'display' | 'keymap' | 'integration' | 'ai' | 'plugins' | 'about';

export interface PageDef {
  id: PageId;
  label: TextPair;
  /** Search words, both languages. */
  words: string;
}

export interface NavGroup {
  id: string;
  label: TextPair;
  pages: PageDef[];
}

const page = (id: PageId, label: TextPair, words: string): PageDef => ({ id, label, words });

export const NAV: NavGroup[] = [
  { id: 'general', label: ['일반', 'General'], pages: [page('general', ['일반', 'General'], 'general language startup session window 일반 언어 시작 세션 창')] },
  { id: 'layout', label: ['화면 구성', 'Layout'], pages: [page('layout', ['화면 구성', 'Layout'], 'layout bars menu tabs command line sidebar weather 화면 막대 메뉴 탭 명령줄 사이드바 날씨')] },
  { id: 'files', label: ['파일 목록', 'File list'], pages: [page('files', ['파일 목록', 'File list'], 'file list hidden selection cursor badges icons thumbnails thumbnail 파일 목록 숨김 선택 커서 배지 아이콘 썸네일')] },
  { id: 'fileops', label: ['파일 작업', 'File operations'], pages: [page('fileops', ['파일 작업', 'File operations'], 'file operations delete trash paste refresh 파일 작업 삭제 휴지통 붙여넣기 새로고침')] },
  {
    id: 'viewing', label: ['보기·미리보기', 'Viewing'], pages: [
      page('viewing', ['보기 창·미디어', 'Viewer & media'], 'viewer media preview autoplay loop window 보기 미디어 미리보기 자동 재생 반복'),
      page('previewmap', ['확장자별 뷰어', 'Viewer per extension'], 'extension viewer preview map override type 확장자 뷰어 미리보기 지정'),
      page('canvas', ['캔버스 뷰', 'Canvas view'], 'canvas cards groups snap edges 캔버스 카드 그룹 스냅 연결선'),
    ],
  },
  {
    id: 'appearance', label: ['모양', 'Appearance'], pages: [
      page('theme', ['테마', 'Theme'], 'theme dark light mode accent color gallery css background image 테마 다크 라이트 모드 액센트 색상 갤러리 배경 이미지'),
      page('bgeffect', ['배경효과', 'Background effect'], 'background effect animation snow leaves waves 배경 효과 애니메이션 눈 나뭇잎 파도'),
      page('display', ['화면·접근성', 'Screen & accessibility'], 'screen accessibility zoom pointer glow contrast motion 화면 접근성 확대 포인터 글로우 대비 모션'),
    ],
  },
  { id: 'keymap', label: ['단축키', 'Shortcuts'], pages: [page('keymap', ['단축키', 'Shortcuts'], 'shortcuts keys keymap keyboard 단축키 키 키보드')] },
  {
    id: 'integration', label: ['연동', 'Integrations'], pages: [
      page('integration', ['외부 도구', 'External tools'], 'external tools terminal editor search rclone ffmpeg blender program 외부 도구 터미널 편집기 검색 프로그램'),
      page('ai', ['AI', 'AI'], 'ai llm openrouter api key model 인공지능 키 모델'),
      page('plugins', ['플러그인', 'Plugins'], 'plugins wdx wfx wcx connections sftp ftp 플러그인 컬럼 접속'),
    ],
  },
  { id: 'about', label: ['정보', 'About'], pages: [page('about', ['버전·업데이트', 'Version & updates'], 'about version update 정보 버전 업데이트')] },
];

export const ALL_PAGES: PageDef[] = NAV.flatMap((g) => g.pages);
const GROUP_OF = new Map(NAV.flatMap((g) => g.pages.map((p) => [p.id, g] as const)));

export function isPageId(id: string): id is PageId {
  return GROUP_OF.has(id as PageId);
}

export function pageDef(id: PageId): PageDef {
  return ALL_PAGES.find((p) => p.id === id)!;
}

export function groupOf(id: PageId): NavGroup {
  return GROUP_OF.get(id)!;
}

/** The group's label, or for groups of several pages the group's and the page's label. */
export function pageTitle(id: PageId): string {
  const g = groupOf(id);
  return g.pages.length > 1 ? `${tp(g.label)} › ${tp(pageDef(id).label)}` : tp(g.label);
}

/** Pages whose body lists the registry's settings of the same group. */
export const SETTING_PAGES: readonly SettingGroup[] = ['general', 'layout', 'files', 'fileops', 'viewing', 'canvas', 'display', 'integration'];

const ALIASES: Record<string, PageId> = { personalization: 'theme', preview: 'previewmap' };

export interface OpenRequest {
  focus?: string | null;
  tab?: string | null;
}

/** The page an opening request shows: the tab, else the focused setting's page, else "general". */
export function startPage(req: OpenRequest, descriptors: readonly SettingDescriptor[]): PageId {
  const tab = req.tab ? (ALIASES[req.tab] ?? req.tab) : null;
  if (tab && isPageId(tab)) return tab;
  const d = req.focus ? descriptors.find((x) => x.key === req.focus) : undefined;
  return d ? d.group : 'general';
}
