// The theme files the front end carries, and their gallery index.

import { DARK_SELECTOR, LIGHT_SELECTOR, paletteVars, varBlock } from './palette';

export interface Bilingual { ko: string; en: string }
export interface GalleryEntry {
  slug: string;
  file: string;
  name: Bilingual;
  desc: Bilingual;
  axis: Bilingual;
  swatch: { light: string[]; dark: string[] };
  remote?: boolean;
}

interface LocalSpec {
  slug: string;
  name: [string, string];
  axis: string;
  desc: [en: string, ko: string];
  light: string;
  dark: string;
  extra?: Record<string, string>;
}

const SERIF = 'Georgia, "Noto Serif KR", "Nanum Myeongjo", serif';
const SQUARE = { radius: '0px', 'radius-lg': '0px' };
const ROUND = { radius: '10px', 'radius-lg': '16px' };

const SPECS: LocalSpec[] = [
  { slug: 'letterpress', name: ['활자', 'Letterpress'], axis: 'Analogous · vivid · high contrast',
    desc: ['Newsprint ground, ink-black body, brick accent. Serif type, square corners.', '신문지 바탕에 잉크 검정, 벽돌빛 액센트. 세리프 글꼴에 직각 모서리.'],
    light: '#f1efe8 #f8f7f2 #191917 #a8341f', dark: '#171613 #1e1d19 #eae6dc #d1583f', extra: { ...SQUARE, font: SERIF } },
  { slug: 'midnight-indigo', name: ['자정', 'Midnight Indigo'], axis: 'Analogous · vivid · low contrast',
    desc: ['Deep indigo with a cobalt accent; low contrast for night work.', '깊은 남색 바탕에 코발트 액센트. 대비를 낮춘 밤 작업용.'],
    light: '#f2f4fb #f9faff #1b2340 #3d5bd0', dark: '#11162a #1a2038 #e2e7f5 #6f8dff' },
  { slug: 'macaron', name: ['마카롱', 'Macaron'], axis: 'Analogous · pastel · medium contrast',
    desc: ['Rosy pastel accent over a mauve-grey ground; rounded, gentle contrast.', '장밋빛 파스텔 액센트에 회보라 바탕. 둥근 모서리, 부드러운 대비.'],
    light: '#faf6f8 #fffdfe #35293f #c05b8c', dark: '#1e1b26 #262232 #ece7f4 #e28ab0', extra: ROUND },
  { slug: 'moss', name: ['이끼', 'Moss'], axis: 'Analogous · muted · low contrast',
    desc: ['Desaturated sage and forest green, easy on the eyes for long sessions.', '채도를 낮춘 세이지·포레스트 그린. 오래 켜 둬도 눈이 편한 배색.'],
    light: '#f2f4ec #f9fbf4 #23291f #4e7d3a', dark: '#171d19 #1e2621 #e3e9dd #8fbf6a' },
  { slug: 'neon', name: ['네온', 'Neon'], axis: 'Complementary · vivid · high contrast',
    desc: ['Near-black ground with cyan and magenta; a soft glow on the active panel.', '거의 검정인 바탕에 시안·마젠타. 활성 패널에 옅은 글로우.'],
    light: '#f3f5f8 #fbfcfd #10181f #0a9c93', dark: '#07070c #0d0d16 #e6f6ff #22e3d3',
    extra: { shadow: '0 0 18px color-mix(in srgb, var(--accent) 28%, transparent)' } },
  { slug: 'marshmallow', name: ['말랑', 'Marshmallow'], axis: 'Analogous · pastel · low contrast',
    desc: ['Generously rounded corners, sky-blue accent, milky surfaces, faint shadows.', '넉넉히 굴린 모서리와 하늘빛 액센트. 그림자는 옅고 표면은 뽀얗게.'],
    light: '#f6f8fb #ffffff #23293a #4a8dfa', dark: '#1b1e26 #232732 #e8ecf4 #6fa8ff', extra: { radius: '12px', 'radius-lg': '20px' } },
  { slug: 'study', name: ['서재', 'Study'], axis: 'Analogous · muted · high contrast',
    desc: ['Dark walnut shelves with a brass accent; serif type, dark-academia mood.', '짙은 고동색 책장에 놋쇠빛 액센트. 세리프 글꼴의 다크 아카데미아.'],
    light: '#efe8db #f7f2e8 #2e2519 #8a6a1f', dark: '#1b1712 #241f18 #ece3d2 #c9a227', extra: { font: SERIF } },
  { slug: 'amethyst', name: ['자수정', 'Amethyst'], axis: 'Analogous · vivid · high contrast',
    desc: ['A deep plum ground with vivid violet; crisp, high-contrast jewel tones.', '짙은 자줏빛 바탕에 선명한 바이올렛. 대비가 또렷한 원석 계열.'],
    light: '#f6f3fa #fdfcff #201533 #6d3fd1', dark: '#171129 #201936 #ece7fa #a06bff' },
  { slug: 'sand', name: ['모래', 'Sand'], axis: 'Complementary · muted · medium contrast',
    desc: ['Cream paper with a single teal accent — half warm, half cool.', '크림빛 종이에 청록 액센트 하나. 따뜻함과 차가움을 반씩.'],
    light: '#f6efdd #fdf8ea #3a3527 #17796f', dark: '#10221f #172d29 #e4ece7 #35c2ac' },
  { slug: 'fog', name: ['안개', 'Fog'], axis: 'Achromatic · muted · low contrast',
    desc: ['Colour drained to grey — the interface steps back, filenames stay.', '색을 거의 뺀 무채색. UI가 물러나고 파일 이름만 남는 배색.'],
    light: '#f4f5f6 #fafbfb #2a2e31 #5b6e7a', dark: '#191b1d #202325 #dfe3e5 #8fa3ad' },
  { slug: 'sunset', name: ['노을', 'Sunset'], axis: 'Analogous · vivid · high contrast',
    desc: ['One continuous warm burn — amber to orange to magenta — with hard-pressed type.', '호박·주황·자홍만 이어 붙인 난색 한 덩이. 글자는 눌러 대비를 세게 잡았다.'],
    light: '#fff6ee #fffdfa #2a0f06 #e6461a', dark: '#1a0c09 #241310 #ffece0 #ff7538' },
  { slug: 'plum', name: ['자두', 'Plum'], axis: 'Analogous · vivid · low contrast',
    desc: ['Grape, plum, fuchsia: saturated throughout, yet ground and type sit close.', '포도·자주·진분홍. 채도는 높은데 바탕과 글자가 가까워 눈에 때리지 않는다.'],
    light: '#f3ebf3 #f9f4f9 #402840 #a83a86', dark: '#221527 #2b1c31 #e0d0e2 #d867b8' },
  { slug: 'hydrangea', name: ['수국', 'Hydrangea'], axis: 'Analogous · pastel · high contrast',
    desc: ['Watered-down sky and periwinkle accents on paper-white or deep navy.', '물 탄 듯 옅은 하늘·연보라 액센트, 바탕은 순백과 짙은 남색.'],
    light: '#fbfcff #ffffff #0f1730 #6289dc', dark: '#0c1226 #131b34 #eef2ff #a8c0ff' },
  { slug: 'sherbet', name: ['셔벗', 'Sherbet'], axis: 'Analogous · pastel · low contrast',
    desc: ['Butter, apricot and peach, with saturation and contrast both turned down and corners well rounded.',
      '버터·살구·복숭아. 채도도 대비도 낮추고 모서리는 넉넉히 굴렸다.'],
    light: '#fdf3e9 #fffaf3 #5b4233 #c9762f', dark: '#2b211c #352922 #eee0d2 #e8b183', extra: ROUND },
  { slug: 'citrus', name: ['감귤', 'Citrus'], axis: 'Complementary · vivid · high contrast',
    desc: ['Orange accents against cobalt folders — two opposite hues, nothing between.', '주황 액센트와 코발트 폴더. 색상환 반대편 둘을 그대로 맞세웠다.'],
    light: '#fcfbf8 #ffffff #101a2e #e56300', dark: '#0d1526 #141e33 #f4f7fd #ff8a1f' },
  { slug: 'watermelon', name: ['수박', 'Watermelon'], axis: 'Complementary · vivid · low contrast',
    desc: ['Green rind, red flesh: full saturation, narrowed lightness gap.', '초록 껍질에 붉은 속. 채도는 살리고 명도 차만 좁힌 보색.'],
    light: '#eef4e9 #f5f9f1 #26402c #d94a7d', dark: '#16241a #1d2e21 #d9e7d8 #f0699a' },
  { slug: 'mint-choc', name: ['민트초코', 'Mint Choc'], axis: 'Complementary · pastel · high contrast',
    desc: ['Pale mint on deep cacao — a pastel accent with the contrast left hard.', '짙은 카카오 바탕에 물 탄 민트. 파스텔 액센트지만 대비는 세다.'],
    light: '#f2f8f4 #fbfefc #2a1a12 #2d9a80', dark: '#1d1310 #271a16 #e9f6ef #8fe0c6' },
  { slug: 'honey-lilac', name: ['꿀보라', 'Honey Lilac'], axis: 'Complementary · pastel · low contrast',
    desc: ['Lilac and honey: opposite hues, both muted until the pairing turns drowsy.', '연보라와 꿀빛 노랑. 정반대 짝을 둘 다 낮춰 나른하게 만든 배색.'],
    light: '#f5f2fa #fbf9fe #453c58 #8f74c8', dark: '#211d2b #2a2536 #ddd6e8 #b9a4e8' },
  { slug: 'triad', name: ['삼원', 'Triad'], axis: 'Triadic · vivid · high contrast',
    desc: ['Only three primaries at 120° apart; square corners, geometric type.', '빨강·노랑·파랑 원색 셋만. 직각 모서리에 기하학 산세리프.'],
    light: '#f4f2ec #fbfaf6 #121212 #d5222a', dark: '#131313 #1c1c1c #f6f3ec #f0403a',
    extra: { ...SQUARE, font: '"Futura", "Century Gothic", "Noto Sans KR", sans-serif' } },
  { slug: 'crisp', name: ['또렷', 'Crisp'], axis: 'Complementary · vivid · maximum contrast',
    desc: ['Pure white or black, blue accent, yellow cursor; darker borders, larger text.', '순백·순흑 바탕에 파랑 액센트와 노랑 커서. 테두리 진하게, 글자 한 칸 크게.'],
    light: '#ffffff #ffffff #000000 #0b4fd0', dark: '#000000 #0a0c0e #ffffff #6fb0ff',
    extra: { 'font-size': '14px', 'cursor-bg': 'rgba(255, 214, 0, .28)', 'cursor-line': '#ffd600' } },
];

const AXIS_KO: Record<string, string> = {
  Analogous: '유사색', Complementary: '보색', Achromatic: '무채색', Triadic: '삼각 배색', vivid: '비비드',
  pastel: '파스텔', muted: '저채도', 'high contrast': '강한 대비', 'medium contrast': '중간 대비',
  'low contrast': '약한 대비', 'maximum contrast': '대비 최대',
};

export function axisKo(en: string): string {
  return en.split(' · ').map((w) => AXIS_KO[w] ?? w).join(' · ');
}

const swatch = (s: string) => s.split(' ');

function themeCss(s: LocalSpec): string {
  const [lb, ls, lt, la] = swatch(s.light);
  const [db, ds, dt, da] = swatch(s.dark);
  const header = [
    '/* brindlemoss theme',
    `   name: ${s.name[0]} ${s.name[1]}`,
    '   author: brindlemoss',
    '   version: 1.0',
    '   license: MIT',
    '',
    `   ${s.desc[1]}`,
    '',
    `   ${s.desc[0]}`,
    '',
    '   설치 — 설정 → 개인화 → CSS 가져오기…에서 이 파일을 고르세요.',
    '   Install — Settings → Personalize → Import CSS… and pick this file. */',
  ].join('\n');
  const light = paletteVars('light', { bg: lb, surface: ls, text: lt, accent: la }, { extra: s.extra });
  const dark = paletteVars('dark', { bg: db, surface: ds, text: dt, accent: da }, { extra: s.extra });
  return `${header}\n${varBlock(LIGHT_SELECTOR, light)}\n${varBlock(DARK_SELECTOR, dark)}\n`;
}

export const LOCAL_GALLERY: GalleryEntry[] = SPECS.map((s) => ({
  slug: s.slug,
  file: `${s.slug}.css`,
  name: { ko: s.name[0], en: s.name[1] },
  desc: { ko: s.desc[1], en: s.desc[0] },
  axis: { ko: axisKo(s.axis), en: s.axis },
  swatch: { light: swatch(s.light), dark: swatch(s.dark) },
}));

const CSS_BY_FILE = new Map(SPECS.map((s) => [`${s.slug}.css`, themeCss(s)]));

/** CSS text of a theme file the front end carries, or null. */
export function localThemeCss(file: string): string | null {
  return CSS_BY_FILE.get(file) ?? null;
}
