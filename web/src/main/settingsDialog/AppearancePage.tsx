// The two appearance pages, one component in two views: the theme view
// (mode, accent, gallery, theme files, background image, window backdrop,
// fine tuning, file colours, snippet) and the background-effect view.
// Every edit is stored and applied at once.
import { useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../api/api';
import { dialogs } from '../../api/desktop';
import { pageLang, t, type TextPair, tp } from '../../i18n/lang';
import { TEXTS, THEME_EXPORT_FILE } from '../../i18n/texts';
import { THEME_APPLIED_EVENT, applyTheme } from '../../theme/apply';
import { type EffectKind, effectOpts, ownEffectColor } from '../../theme/bgScene';
import { colorToHex } from '../../theme/color';
import { importThemeText, resetAdjustments, withTheme, withoutTheme } from '../../theme/edits';
import { themeExportText } from '../../theme/exportText';
import { galleryCss, galleryThemeId, galleryWebPage, loadGallery, localEntries } from '../../theme/gallery';
import type { GalleryEntry } from '../../theme/localThemes';
import { PRESETS, PRESET_LABEL } from '../../theme/presets';
import { type ThemeState, loadThemeState, resolvedMode, saveThemeState } from '../../theme/state';
import { TUNABLES } from '../../theme/tunables';
import { errorText, type ToastType } from '../services/toasts';

type Toast = (message: string, type?: ToastType) => void;

const THEME_READ_MAX = 2_097_152;
const IMAGE_EXTS = ['jpg', 'jpeg', 'png', 'webp', 'gif', 'bmp', 'avif'];
const cssFilters = () => [{ name: t('CSS 테마', 'CSS theme'), extensions: ['css'] }];

const ACCENTS: [string, TextPair][] = [
  ['#ffa178', ['살구 (기본)', 'Apricot (default)']],
  ['#ff8a8a', ['코랄', 'Coral']],
  ['#ffd166', ['골드', 'Gold']],
  ['#8fd9a8', ['민트', 'Mint']],
  ['#7fb8ff', ['하늘', 'Sky']],
  ['#c3a6ff', ['라일락', 'Lilac']],
  ['#ff9ed2', ['핑크', 'Pink']],
];

const FITS: [ThemeState['bgFit'], TextPair][] = [
  ['cover', ['채우기', 'Cover']], ['contain', ['맞추기', 'Contain']], ['center', ['가운데', 'Center']], ['tile', ['타일', 'Tile']],
];

/** Window backdrops: on this platform each shows the desktop through the window where a compositor draws it. */
const BACKDROPS: [ThemeState['winEffect'], TextPair, TextPair][] = [
  ['none', ['없음', 'None'], ['보통 창', 'Opaque window']],
  ['acrylic', ['아크릴', 'Acrylic'], ['흐림 + 잡티', 'Blur + noise']],
  ['mica', ['마이카', 'Mica'], ['데스크톱 색이 은은하게 비침', 'A hint of the desktop colour']],
  ['blur', ['흐림', 'Blur'], ['잡티 없음', 'No noise']],
];

const EFFECTS: [ThemeState['bgEffect'], TextPair][] = [
  ['none', ['없음', 'None']], ['snow', ['❄ 눈', '❄ Snow']], ['leaves', ['🍂 나뭇잎', '🍂 Leaves']], ['waves', ['🌊 파도', '🌊 Waves']],
];

const cssVar = (name: string) => getComputedStyle(document.documentElement).getPropertyValue(`--${name}`).trim();
const hexOr = (css: string, fallback: string) => (css && colorToHex(css)) || fallback;
const baseName = (p: string) => p.split(/[\\/]/).pop() ?? p;

function useThemeState(): [ThemeState, (patch: Partial<ThemeState> | ((s: ThemeState) => ThemeState)) => void] {
  const [state, setState] = useState(loadThemeState);
  // Changes made elsewhere (the theme-mode actions) show here too.
  useEffect(() => {
    const reread = () => setState(loadThemeState());
    window.addEventListener(THEME_APPLIED_EVENT, reread);
    return () => window.removeEventListener(THEME_APPLIED_EVENT, reread);
  }, []);
  const edit = (patch: Partial<ThemeState> | ((s: ThemeState) => ThemeState)) => {
    const current = loadThemeState();
    const next = typeof patch === 'function' ? patch(current) : { ...current, ...patch };
    saveThemeState(next);
    void applyTheme(next).catch(() => undefined);
    setState(next);
  };
  return [state, edit];
}

function Section({ title, children, className }: { title: string; children: React.ReactNode; className?: string }) {
  return (
    <section className={`set-section ${className ?? ''}`}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}

function Choices<T extends string>({ value, list, set, name }: { value: T; list: [T, TextPair, TextPair?][]; set(v: T): void; name: string }) {
  return (
    <div className="set-choices" data-choices={name}>
      {list.map(([v, label, tip]) => (
        <button key={v} data-value={v} className={v === value ? 'active' : ''} aria-pressed={v === value}
          title={tip ? tp(tip) : undefined} onClick={() => set(v)}>
          {tp(label)}
        </button>
      ))}
    </div>
  );
}

function Slider({ label, value, min, max, step, shown, set }: {
  label: string; value: number; min: number; max: number; step: number; shown: string; set(v: number): void;
}) {
  return (
    <label className="set-slider">
      <span>{label}</span>
      <input type="range" min={min} max={max} step={step} value={value} onChange={(e) => set(Number(e.target.value))} />
      <span className="set-slider-value">{shown}</span>
    </label>
  );
}

// ---- gallery ----------------------------------------------------------------------------------

function Gallery({ s, edit, toast }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1]; toast: Toast }) {
  const [list, setList] = useState<GalleryEntry[]>(localEntries);
  const [checking, setChecking] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const listRef = useRef(list);
  listRef.current = list;
  // Only the latest load shows: a check started while the first load runs wins over it.
  const latestLoad = useRef(0);
  const load = async (force: boolean) => {
    const id = ++latestLoad.current;
    const next = await loadGallery(force);
    if (id === latestLoad.current) setList(next);
    return next;
  };
  useEffect(() => {
    void load(false);
    return () => {
      latestLoad.current = -1;
    };
  }, []);
  const lang = pageLang();
  const mode = resolvedMode(s);

  const check = async () => {
    setChecking(true);
    const before = listRef.current.length;
    const next = await load(true);
    setChecking(false);
    const n = next.length - before;
    if (n > 0) toast(t('새 테마 {n}개를 찾았습니다', 'Found {n} new themes', { n }), 'ok');
    else toast(t('새로 올라온 테마가 없습니다', 'No new themes'), 'info');
  };

  const apply = async (e: GalleryEntry) => {
    const id = galleryThemeId(e.slug);
    if (Array.isArray(s.themes) && s.themes.some((x) => x.id === id)) return edit({ activeTheme: id });
    setBusy(e.slug);
    try {
      const css = await galleryCss(e);
      const name = e.name?.[lang] ?? e.slug;
      edit((cur) => withTheme(cur, { id, name, css }));
      toast(t("테마 '{name}'을(를) 적용했습니다", "Applied theme '{name}'", { name }), 'ok');
    } catch (err) {
      toast(errorText(err), 'error');
    } finally {
      setBusy(null);
    }
  };

  const disabled = checking || busy !== null;
  return (
    <Section title={`${t('테마 갤러리', 'Theme gallery')} (${list.length})`} className="set-gallery">
      <div className="set-gallery-actions">
        <button className="set-gallery-check" disabled={disabled} onClick={() => void check()}>
          {checking ? t('확인 중…', 'Checking…') : t('새 테마 확인', 'Check for new themes')}
        </button>
        <a href="#" onClick={(ev) => {
          ev.preventDefault();
          void api.openPath(galleryWebPage(lang)).catch((err) => toast(errorText(err), 'error'));
        }}>{t('웹에서 보기…', 'View on the web…')}</a>
      </div>
      <div className="set-gallery-cards">
        {list.map((e) => {
          const sw = (e.swatch?.[mode] ?? e.swatch?.light ?? []).slice(0, 4);
          const active = s.activeTheme === galleryThemeId(e.slug);
          return (
            <button key={e.slug} className={`set-card${active ? ' active' : ''}`} data-slug={e.slug} disabled={disabled}
              title={e.desc?.[lang] ?? ''} onClick={() => void apply(e)}>
              <span className="set-card-swatch">{sw.map((c, i) => <i key={i} style={{ background: c }} />)}</span>
              <span className="set-card-name">
                {e.name?.[lang] ?? e.slug}
                {e.remote && <span className="set-card-badge">{busy === e.slug ? '…' : '↓'}</span>}
              </span>
              <span className="set-card-axis">{e.axis?.[lang] ?? ''}</span>
            </button>
          );
        })}
      </div>
    </Section>
  );
}

// ---- theme files --------------------------------------------------------------------------

function ThemeFiles({ s, edit, toast }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1]; toast: Toast }) {
  const themes = Array.isArray(s.themes) ? s.themes : [];
  const row = (id: string | null, name: string, extra?: React.ReactNode) => (
    <div key={id ?? 'default'} className={`set-theme-row${s.activeTheme === id ? ' active' : ''}`} data-theme-id={id ?? ''}>
      <button className="set-theme-pick" onClick={() => edit({ activeTheme: id })}>
        {s.activeTheme === id ? '●' : '○'} {name}
      </button>
      {extra}
    </div>
  );
  const importCss = async () => {
    try {
      const path = await dialogs.open({ title: t('테마 CSS 가져오기', 'Import theme CSS'), filters: cssFilters() });
      if (typeof path !== 'string' || !path) return;
      const { text } = await api.readTextPreview(path, THEME_READ_MAX);
      if (!text || text.trim() === '') throw t('빈 파일입니다', 'Empty file');
      const out = importThemeText(loadThemeState(), text, baseName(path));
      edit(() => out.state);
      const word = out.converted === 'obsidian' ? 'Obsidian' : out.converted === 'typora' ? 'Typora' : null;
      toast(word
        ? t("{kind} 테마 '{name}'을(를) 변환해 적용했습니다", "Converted & applied {kind} theme '{name}'", { kind: word, name: out.name })
        : t("테마 '{name}'을(를) 적용했습니다", "Applied theme '{name}'", { name: out.name }), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  const exportCss = async () => {
    try {
      const path = await dialogs.save({
        title: t('현재 조정을 테마 CSS로 내보내기', 'Export current adjustments as theme CSS'), defaultPath: THEME_EXPORT_FILE, filters: cssFilters(),
      });
      if (!path) return;
      const cur = loadThemeState();
      await api.writeTextFile(path, themeExportText(cur, baseName(path).replace(/\.css$/i, ''), resolvedMode(cur)));
      toast(t('테마 CSS를 내보냈습니다 — 가져오기로 다시 적용할 수 있습니다', 'Exported theme CSS — re-apply it via Import'), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  return (
    <Section title={t('테마 파일', 'Theme file')} className="set-theme-files">
      {row(null, t('기본 테마 (브린들모스)', 'Default theme (brindlemoss)'))}
      {PRESETS.map((p) => row(p.id, tp(p.name), <span className="set-badge">{tp(PRESET_LABEL)}</span>))}
      {themes.map((x) => row(x.id, x.name, (
        <button className="set-theme-delete" title={t('테마 삭제', 'Delete theme')} onClick={() => edit((cur) => withoutTheme(cur, x.id))}>✕</button>
      )))}
      <div className="set-row-buttons">
        <button onClick={() => void importCss()}>{t('CSS 가져오기…', 'Import CSS…')}</button>
        <button onClick={() => void exportCss()}>{t('현재 조정을 CSS로 내보내기…', 'Export current as CSS…')}</button>
      </div>
    </Section>
  );
}

// ---- background effect ----------------------------------------------------------------------

function EffectSection({ s, edit }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1] }) {
  const o = effectOpts(s.bgEffectOpts);
  const setOpt = (patch: Partial<typeof o>) => edit((cur) => ({ ...cur, bgEffectOpts: { ...effectOpts(cur.bgEffectOpts), ...patch } }));
  const kind = s.bgEffect;
  const x = (v: number) => `${v.toFixed(1)}×`;
  return (
    <Section title={t('배경 이펙트', 'Background effect')} className="set-bgeffect">
      <Choices name="bgEffect" value={kind} list={EFFECTS} set={(v) => edit({ bgEffect: v })} />
      {kind !== 'none' && (
        <div className="set-sliders">
          <Slider label={t('속도', 'Speed')} value={o.speed} min={0.3} max={2.5} step={0.1} shown={x(o.speed)} set={(v) => setOpt({ speed: v })} />
          <Slider label={kind === 'waves' ? t('파도 높이', 'Wave height') : t('양', 'Amount')} value={o.density} min={0.3} max={2.5} step={0.1}
            shown={x(o.density)} set={(v) => setOpt({ density: v })} />
          {kind !== 'waves' && (
            <Slider label={t('크기', 'Size')} value={o.size} min={0.5} max={2} step={0.1} shown={x(o.size)} set={(v) => setOpt({ size: v })} />
          )}
          <Slider label={t('불투명도', 'Opacity')} value={o.opacity} min={0.2} max={1.5} step={0.1} shown={x(o.opacity)} set={(v) => setOpt({ opacity: v })} />
          <label className="set-slider">
            <span>{t('색상', 'Color')}</span>
            <input type="color" value={hexOr(o.color || ownEffectColor(kind as EffectKind, cssVar('accent')), '#7fb8ff')}
              onChange={(e) => setOpt({ color: e.target.value })} />
            <span className="set-slider-value">{o.color ? t('지정', 'Custom') : t('기본', 'Auto')}</span>
            {o.color && <button title={t('기본값으로', 'Reset to default')} onClick={() => setOpt({ color: '' })}>↺</button>}
          </label>
        </div>
      )}
    </Section>
  );
}

// ---- the theme view's other sections --------------------------------------------------------

function Backdrop({ s, edit }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1] }) {
  const [composited, setComposited] = useState(true);
  useEffect(() => {
    const ask = () => void api.winTransparencyEnabled().then((v) => setComposited(v !== false)).catch(() => setComposited(true));
    ask();
    window.addEventListener('focus', ask);
    return () => window.removeEventListener('focus', ask);
  }, []);
  return (
    <Section title={t('창 배경 효과 (아크릴)', 'Window backdrop (acrylic)')} className="set-backdrop">
      <Choices name="winEffect" value={s.winEffect} list={BACKDROPS} set={(v) => edit({ winEffect: v })} />
      {s.winEffect !== 'none' && (
        <Slider label={t('표면 불투명도', 'Surface opacity')} value={Math.round(s.winOpacity * 100)} min={15} max={95} step={1}
          shown={`${Math.round(s.winOpacity * 100)}%`} set={(v) => edit({ winOpacity: v / 100 })} />
      )}
      {s.winEffect !== 'none' && !composited && (
        <p className="set-warn">
          {t('화면에 합성 관리자(컴포지터)가 없어 창 배경 효과가 그려지지 않습니다 — 데스크톱 환경의 합성 기능을 켜 주세요.',
            'The screen has no compositor, so the backdrop cannot render — turn on compositing in your desktop environment.')}
        </p>
      )}
    </Section>
  );
}

function BackgroundImage({ s, edit, toast }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1]; toast: Toast }) {
  const choose = async () => {
    try {
      const path = await dialogs.open({ title: t('배경 이미지 선택', 'Choose background image'), filters: [{ name: t('이미지', 'Image'), extensions: IMAGE_EXTS }] });
      if (typeof path === 'string' && path) edit({ bgImage: path });
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };
  return (
    <Section title={t('배경 이미지', 'Background image')} className="set-bgimage">
      <div className="set-row-buttons">
        <button onClick={() => void choose()}>{t('이미지 선택…', 'Choose image…')}</button>
        {s.bgImage && <button onClick={() => edit({ bgImage: '' })}>{t('제거', 'Remove')}</button>}
        {s.bgImage && <span className="set-file" title={s.bgImage}>{baseName(s.bgImage)}</span>}
      </div>
      {s.bgImage && (
        <>
          <Choices name="bgFit" value={s.bgFit} list={FITS} set={(v) => edit({ bgFit: v })} />
          <Slider label={t('가리개 (흐림)', 'Scrim (fade)')} value={Math.round(s.bgDim * 100)} min={0} max={100} step={1}
            shown={`${Math.round(s.bgDim * 100)}%`} set={(v) => edit({ bgDim: v / 100 })} />
        </>
      )}
    </Section>
  );
}

function FineTuning({ s, edit }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1] }) {
  const vars = s.vars ?? {};
  const groups = useMemo(() => [...new Map(TUNABLES.map((v) => [v.group[1], v.group])).values()], []);
  const setVar = (name: string, value: string) => edit((cur) => {
    const next = { ...(cur.vars ?? {}) };
    if (value.trim() === '') delete next[name];
    else next[name] = value;
    return { ...cur, vars: next };
  });
  return (
    <Section title={t('세부 조정', 'Fine tuning')} className="set-tuning">
      {groups.map((g) => {
        const rows = TUNABLES.filter((v) => v.group[1] === g[1]);
        const changed = rows.filter((v) => (vars[v.name] ?? '').trim() !== '').length;
        return (
          <details key={g[1]}>
            <summary>
              {tp(g)} · {changed > 0 ? t('{n}개 변경됨', '{n} changed', { n: changed }) : t('{n}개', '{n}', { n: rows.length })}
            </summary>
            {rows.map((v) => {
              const own = vars[v.name] ?? '';
              return (
                <div key={v.name} className="set-var" data-var={v.name}>
                  <span className="set-var-label">{tp(v.label)}</span>
                  <code>--{v.name}</code>
                  {v.kind === 'color' && (
                    <input type="color" title={t('색상 선택', 'Pick color')} value={hexOr(own || cssVar(v.name), '#000000')}
                      onChange={(e) => setVar(v.name, e.target.value)} />
                  )}
                  <input type="text" value={own} placeholder={cssVar(v.name)} onChange={(e) => setVar(v.name, e.target.value)}
                    onKeyDown={(e) => e.stopPropagation()} />
                  {own && <button title={t('기본값으로', 'Reset to default')} onClick={() => setVar(v.name, '')}>↺</button>}
                </div>
              );
            })}
          </details>
        );
      })}
    </Section>
  );
}

function FileColors({ s, edit }: { s: ThemeState; edit: ReturnType<typeof useThemeState>[1] }) {
  const rules = Array.isArray(s.fileColors) ? s.fileColors : [];
  const setRules = (f: (r: typeof rules) => typeof rules) => edit((cur) => ({ ...cur, fileColors: f(Array.isArray(cur.fileColors) ? cur.fileColors : []) }));
  return (
    <Section title={t('파일 형식 색상', 'File type colors')} className="set-filecolors">
      <p className="set-note">
        {t('확장자 여러 개는 쉼표로 구분합니다. "폴더"는 폴더를 뜻합니다.', 'Separate several extensions with commas; "폴더" stands for folders.')}
      </p>
      {rules.map((r, i) => (
        <div key={i} className="set-filecolor">
          <input value={r.exts} placeholder={t('예: ts, tsx  ·  zip, 7z  ·  폴더', 'e.g. ts, tsx  ·  zip, 7z  ·  폴더')}
            onChange={(e) => setRules((all) => all.map((x, j) => (j === i ? { ...x, exts: e.target.value } : x)))}
            onKeyDown={(e) => e.stopPropagation()} />
          <input type="color" value={hexOr(r.color, '#ffa178')}
            onChange={(e) => setRules((all) => all.map((x, j) => (j === i ? { ...x, color: e.target.value } : x)))} />
          <button title={t('규칙 삭제', 'Delete rule')} onClick={() => setRules((all) => all.filter((_, j) => j !== i))}>✕</button>
        </div>
      ))}
      <button onClick={() => setRules((all) => [...all, { exts: '', color: '#7fb8ff' }])}>{t('+ 규칙 추가', '+ Add rule')}</button>
    </Section>
  );
}

export function AppearancePage({ view, toast }: { view: 'theme' | 'bgeffect'; toast: Toast }) {
  const [s, edit] = useThemeState();
  if (view === 'bgeffect') return <div className="set-appearance"><EffectSection s={s} edit={edit} /></div>;
  const accentNow = hexOr(s.accent || cssVar('accent'), '#ffa178');
  return (
    <div className="set-appearance">
      <Section title={t('모드', 'Mode')}>
        <Choices name="mode" value={s.mode} list={[['dark', TEXTS.modeDark], ['light', TEXTS.modeLight], ['system', TEXTS.modeSystem]]}
          set={(v) => edit({ mode: v })} />
      </Section>
      <Section title={t('액센트 컬러', 'Accent color')} className="set-accent">
        <div className="set-swatches">
          {ACCENTS.map(([c, label], i) => {
            const marked = i === 0 ? !s.accent : s.accent.toLowerCase() === c;
            return (
              <button key={c} className={`set-swatch${marked ? ' active' : ''}`} title={tp(label)} style={{ background: c }}
                aria-pressed={marked} onClick={() => edit({ accent: i === 0 ? '' : c })} />
            );
          })}
          <label className="set-swatch-pick">
            {t('직접 선택', 'Pick custom')}
            <input type="color" value={accentNow} onChange={(e) => edit({ accent: e.target.value })} />
          </label>
          {s.accent && <button onClick={() => edit({ accent: '' })}>{t('기본값', 'Default')}</button>}
        </div>
      </Section>
      <Gallery s={s} edit={edit} toast={toast} />
      <ThemeFiles s={s} edit={edit} toast={toast} />
      <BackgroundImage s={s} edit={edit} toast={toast} />
      <Backdrop s={s} edit={edit} />
      <FineTuning s={s} edit={edit} />
      <FileColors s={s} edit={edit} />
      <Section title={t('CSS 스니펫', 'CSS snippet')} className="set-snippet">
        <textarea value={s.snippet ?? ''} spellCheck={false} onChange={(e) => edit({ snippet: e.target.value })}
          onKeyDown={(e) => e.stopPropagation()} />
      </Section>
      <div className="set-row-buttons">
        <button className="set-reset-theme" onClick={() => {
          edit(resetAdjustments);
          toast(t('테마 조정을 초기화했습니다', 'Theme adjustments reset'), 'ok');
        }}>{t('조정 초기화', 'Reset adjustments')}</button>
      </div>
    </div>
  );
}
