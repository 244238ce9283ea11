// Variables offered for fine tuning, in their groups; an empty value removes the override.

import type { TextPair } from '../i18n/lang';

export interface Tunable { name: string; label: TextPair; group: TextPair; kind: 'color' | 'text' }

const G = {
  surfaces: ['표면', 'Surfaces'],
  borders: ['테두리', 'Borders'],
  text: ['글자', 'Text'],
  accent: ['액센트 파생', 'Accent derived'],
  state: ['상태', 'State'],
  fills: ['채움', 'Fills'],
  shape: ['모양·글꼴', 'Shape · font'],
} as const satisfies Record<string, TextPair>;

const row = (name: string, ko: string, en: string, group: TextPair, kind: 'color' | 'text'): Tunable =>
  ({ name, label: [ko, en], group, kind });

export const TUNABLES: Tunable[] = [
  row('bg', '배경', 'Background', G.surfaces, 'color'),
  row('bg-grad', '배경 그라데이션', 'Background gradient', G.surfaces, 'text'),
  row('panel', '패널', 'Panel', G.surfaces, 'color'),
  row('panel-head', '패널 머리글', 'Panel header', G.surfaces, 'color'),
  row('surface', '다이얼로그·시트', 'Dialog · sheet', G.surfaces, 'color'),
  row('surface-2', '메뉴·팝업', 'Menu · popup', G.surfaces, 'color'),
  row('toast-bg', '토스트', 'Toast', G.surfaces, 'color'),
  row('overlay', '오버레이 배경', 'Overlay background', G.surfaces, 'text'),
  row('border', '테두리', 'Border', G.borders, 'color'),
  row('border-soft', '테두리 (옅게)', 'Border (soft)', G.borders, 'color'),
  row('border-strong', '테두리 (진하게)', 'Border (strong)', G.borders, 'color'),
  row('scrollbar', '스크롤바', 'Scrollbar', G.borders, 'color'),
  row('scrollbar-hover', '스크롤바 (호버)', 'Scrollbar (hover)', G.borders, 'color'),
  row('text', '본문 글자', 'Body text', G.text, 'color'),
  row('dim', '보조 글자', 'Secondary text', G.text, 'color'),
  row('faint', '희미한 글자', 'Faint text', G.text, 'color'),
  row('on-accent', '액센트 위 글자', 'Text on accent', G.text, 'color'),
  row('accent-2', '액센트 보조', 'Accent secondary', G.accent, 'color'),
  row('accent-grad', '액센트 그라데이션', 'Accent gradient', G.accent, 'text'),
  row('sel', '선택 항목', 'Selection', G.accent, 'color'),
  row('cursor-bg', '커서 행 배경', 'Cursor row background', G.accent, 'text'),
  row('cursor-line', '커서 행 왼줄', 'Cursor row left line', G.accent, 'text'),
  row('danger', '위험·삭제', 'Danger · delete', G.state, 'color'),
  row('danger-soft', '위험 (옅게)', 'Danger (soft)', G.state, 'color'),
  row('ok', '성공', 'Success', G.state, 'color'),
  row('ok-soft', '성공 (옅게)', 'Success (soft)', G.state, 'color'),
  row('warn', '주의·압축', 'Warning · compress', G.state, 'color'),
  row('info', '정보·WLX', 'Info · WLX', G.state, 'color'),
  row('row-alt', '목록 홀짝 줄무늬', 'List row stripe', G.fills, 'text'),
  row('hover', '호버 채움', 'Hover fill', G.fills, 'text'),
  row('hover-strong', '호버 채움 (진하게)', 'Hover fill (strong)', G.fills, 'text'),
  row('ctl-bg', '컨트롤 채움', 'Control fill', G.fills, 'text'),
  row('inset-bg', '패인 영역', 'Inset area', G.fills, 'text'),
  row('input-bg', '입력 칸', 'Input field', G.fills, 'text'),
  row('shadow', '큰 그림자', 'Large shadow', G.shape, 'text'),
  row('shadow-menu', '메뉴 그림자', 'Menu shadow', G.shape, 'text'),
  row('radius', '모서리 둥글기', 'Corner radius', G.shape, 'text'),
  row('radius-lg', '모서리 둥글기 (큰 창)', 'Corner radius (large)', G.shape, 'text'),
  row('font', 'UI 글꼴', 'UI font', G.shape, 'text'),
  row('font-size', '기본 글자 크기', 'Base font size', G.shape, 'text'),
  row('mono', '고정폭 글꼴', 'Monospace font', G.shape, 'text'),
];
