// Text pairs of the page core, Korean first. Later parts of the interface add
// their own tables beside their code in the same form.

import type { TextPair } from './lang';

export const TEXTS = {
  loading: ['불러오는 중…', 'Loading…'],
  viewerTitleSuffix: [' viewer', ' viewer'],
  settingsFileFilter: ['설정 파일', 'Settings file'],
  themeFileFilter: ['테마 CSS', 'Theme CSS'],
  modeDark: ['🌙 다크', '🌙 Dark'],
  modeLight: ['☀️ 라이트', '☀️ Light'],
  modeSystem: ['🖥 시스템 연동', '🖥 System'],
  exportSettings: ['설정 내보내기', 'Export settings'],
  importSettings: ['설정 가져오기', 'Import settings'],
  imported: ['{n}개 항목을 가져왔습니다', 'Imported {n} items'],
  viewerPrev: ['이전', 'Previous'],
  viewerNext: ['다음', 'Next'],
  viewerClose: ['닫기', 'Close'],
  listerNoSearch: ['이 플러그인은 검색 미지원', 'This plugin does not support search'],
  listerSearchUnsupported: ['검색 미지원', 'Search not supported'],
  listerNotFound: ['찾을 수 없음', 'Not found'],
} as const satisfies Record<string, TextPair>;

/** Suggested file names of the two save dialogs. */
export const THEME_EXPORT_FILE = 'brindlemoss-theme.css';
export const SETTINGS_EXPORT_FILE = 'brindlemoss-settings.json';
export const PRODUCT_NAME = 'brindlemoss';

/** Shown before the interface exists, so it carries both languages at once. */
export const STARTUP_ERROR_TEXT = '시작 중 오류가 발생했습니다 / Startup error:';
