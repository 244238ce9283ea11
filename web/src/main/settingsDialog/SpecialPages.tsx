// Pages of the settings dialog with bodies of their own: viewer per
// extension, plug-in tools, version, and the thumbnail-cache row.
import { useEffect, useState } from 'react';
import { api } from '../../api/api';
import { appVersion } from '../../api/desktop';
import { formatSize } from '../../api/format';
import { clearAllCaches } from '../../caches/registry';
import { t, type TextPair, tp } from '../../i18n/lang';
import { PRODUCT_NAME } from '../../i18n/texts';
import type { Settings } from '../../settings/settings';
import { FILE_KINDS, type FileKind } from '../../fileKinds';
import {
  AUDIO_EXTS, CODE_EXTS, EDITED_EXTS, IMAGE_EXTS, MARKDOWN_EXTS, TABLE_EXTS, VIDEO_EXTS,
} from '../../viewers/extensions';
import { OVERRIDE_KINDS, type OverrideKind, cleanOverrides, setOverrides } from '../../viewers/overrides';
import { guidePage, makerSite } from '../makerSite';
import { errorText, type ToastType } from '../services/toasts';

type Toast = (message: string, type?: ToastType) => void;

// ---- viewer per extension ---------------------------------------------------------------------

export const KIND_LABELS: Record<OverrideKind, TextPair> = {
  image: ['이미지', 'Image'], audio: ['오디오', 'Audio'], video: ['동영상', 'Video'], pdf: ['PDF', 'PDF'],
  text: ['텍스트(편집)', 'Text (editable)'], code: ['코드(구문 강조)', 'Code (syntax)'], markdown: ['마크다운', 'Markdown'],
  csv: ['CSV 표', 'CSV table'],
};

const sorted = (s: Iterable<string>) => [...s].sort();

/** The kinds whose view is fixed, under their labels in the table's order (kinds of one label together). */
function fixedViews(): [TextPair, string[], boolean][] {
  const byLabel = new Map<FileKind['label'], string[]>();
  for (const kind of FILE_KINDS) if (kind.label) byLabel.set(kind.label, [...(byLabel.get(kind.label) ?? []), ...kind.exts]);
  return [...byLabel].map(([label, exts]) => [label!, sorted(exts), true]);
}

const BUILT_IN: [TextPair, string[], boolean][] = [
  [KIND_LABELS.image, sorted(IMAGE_EXTS), false],
  [KIND_LABELS.audio, sorted(AUDIO_EXTS), false],
  [KIND_LABELS.video, sorted(VIDEO_EXTS), false],
  [KIND_LABELS.pdf, ['pdf'], false],
  [KIND_LABELS.code, sorted(CODE_EXTS), false],
  [KIND_LABELS.markdown, sorted(MARKDOWN_EXTS), false],
  [KIND_LABELS.text, sorted(EDITED_EXTS), false],
  [KIND_LABELS.csv, sorted(TABLE_EXTS), false],
  ...fixedViews(),
];

export const normaliseExt = (ext: string) => ext.trim().toLowerCase().replace(/^\.+/, '');

/** The overrides with one extension set to a kind. */
export function withOverride(current: unknown, ext: string, kind: OverrideKind): Record<string, OverrideKind> {
  return { ...Object.fromEntries(cleanOverrides(current)), [ext]: kind };
}

export function PreviewMapPage({ settings, update, toast }: { settings: Settings; update(p: Partial<Settings>): void; toast: Toast }) {
  const [ext, setExt] = useState('');
  const [kind, setKind] = useState<OverrideKind>('text');
  const table = cleanOverrides(settings.previewOverrides);
  const save = (next: Record<string, string>) => {
    update({ previewOverrides: next });
    setOverrides(next);
  };
  const add = () => {
    const e = normaliseExt(ext);
    if (!e) return toast(t('확장자를 입력하세요', 'Enter an extension'), 'error');
    save(withOverride(settings.previewOverrides, e, kind));
    setExt('');
  };
  const kindSelect = (value: OverrideKind, change: (k: OverrideKind) => void) => (
    <select value={value} onChange={(e) => change(e.target.value as OverrideKind)}>
      {OVERRIDE_KINDS.map((k) => <option key={k} value={k}>{tp(KIND_LABELS[k])}</option>)}
    </select>
  );
  return (
    <div className="set-previewmap">
      <p className="set-note">
        {t('확장자마다 미리보기(Ctrl+Q)와 보기(F3)에서 사용할 표시 방식을 지정합니다. 여기서 지정한 확장자는 내장 규칙보다 먼저 적용됩니다. (아래 목록에 있는 확장자를 다시 지정하면 그 규칙을 덮어씁니다.)',
          'Assign how each extension is shown in the preview (Ctrl+Q) and viewer (F3). Extensions you set here take precedence over the built-in rules. (Reassigning an extension listed below overrides that rule.)')}
      </p>
      <div className="set-pm-add">
        <input
          value={ext}
          placeholder={t('확장자 (예: log)', 'Extension (e.g. log)')}
          onChange={(e) => setExt(e.target.value)}
          onKeyDown={(e) => {
            e.stopPropagation();
            if (e.key === 'Enter') add();
          }}
        />
        {kindSelect(kind, setKind)}
        <button onClick={add}>{t('추가', 'Add')}</button>
      </div>
      <div className="set-pm-list">
        {table.size === 0 && <div className="set-empty">{t('지정한 확장자가 없습니다', 'No custom extensions yet')}</div>}
        {sorted(table.keys()).map((e) => (
          <div key={e} className="set-pm-row" data-ext={e}>
            <span className="set-pm-ext">.{e}</span>
            {kindSelect(table.get(e)!, (k) => save(withOverride(settings.previewOverrides, e, k)))}
            <button title={t('제거', 'Remove')} onClick={() => {
              const next = Object.fromEntries(table);
              delete next[e];
              save(next);
            }}>✕</button>
          </div>
        ))}
      </div>
      <h4>{t('내장 기본값 (확장자 → 타입)', 'Built-in defaults (extension → type)')}</h4>
      <p className="set-note">{t('🔒 표시는 해당 포맷 전용 파서라 다른 확장자에 지정할 수 없습니다.', "🔒 marks format-specific parsers that can't be assigned to other extensions.")}</p>
      <table className="set-pm-builtin">
        <tbody>
          {BUILT_IN.map(([label, exts, locked]) => (
            <tr key={label[1]}>
              <td>{locked ? '🔒 ' : ''}{tp(label)}</td>
              <td>{exts.join(', ')}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

// ---- plug-in tools --------------------------------------------------------------------------

export type Tool = 'plugins' | 'plugindir' | 'columns' | 'wfx' | 'net';

const TOOLS: [Tool, TextPair, TextPair][] = [
  ['plugins', ['설치된 플러그인', 'Installed plugins'],
    ['64비트 WFX·WCX·WDX·WLX 플러그인을 설치하고 지우고 켜고 끕니다.', 'Install, remove and switch 64-bit WFX, WCX, WDX and WLX plugins.']],
  ['plugindir', ['플러그인 디렉토리', 'Plugin directory'], ['검증된 플러그인을 원클릭으로 내려받아 설치합니다.', 'Download and install curated plugins in one click.']],
  ['columns', ['컨텐츠 컬럼 (WDX)', 'Content columns (WDX)'], ['WDX 플러그인이 주는 값으로 상세 보기 컬럼을 구성합니다.', 'Build detail-view columns from WDX plugin fields.']],
  ['wfx', ['WFX 접속', 'WFX connections'], ['WFX 파일 시스템 플러그인의 접속을 관리합니다.', 'Manage connections of WFX file-system plugins.']],
  ['net', ['내장 접속 (SFTP·FTP)', 'Built-in connections (SFTP·FTP)'], ['플러그인 없이 쓰는 SFTP·FTP 접속을 관리합니다.', 'Manage SFTP·FTP connections that need no plugin.']],
];

export function PluginsPage({ openTool }: { openTool(tool: Tool): void }) {
  return (
    <div className="set-tools">
      {TOOLS.map(([id, label, desc]) => (
        <div key={id} className="set-row" data-tool={id}>
          <div className="set-row-text">
            <div className="set-label">{tp(label)}</div>
            <div className="set-desc">{tp(desc)}</div>
          </div>
          <button onClick={() => openTool(id)}>{t('열기…', 'Open…')}</button>
        </div>
      ))}
    </div>
  );
}

// ---- version ------------------------------------------------------------------------------

export function AboutPage({ checkUpdates, toast }: { checkUpdates(): void; toast: Toast }) {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    appVersion().then((v) => live && setVersion(v)).catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  const open = (url: string) => void api.openPath(url).catch((e) => toast(errorText(e), 'error'));
  return (
    <div className="set-about">
      <div className="set-about-glyph" aria-hidden="true">▦</div>
      <div className="set-about-name">{PRODUCT_NAME}</div>
      <div className="set-about-version">
        {t('버전 {v}', 'Version {v}', { v: version ?? '…' })}{' '}
        <a href="#" onClick={(e) => (e.preventDefault(), checkUpdates())}>{t('업데이트 확인', 'Check for updates')}</a>
      </div>
      <p>{t('옮기기 전에 볼 수 있는 듀얼 패널 파일 탐색기', 'A dual-panel file manager that lets you look before you move.')}</p>
      <div className="set-maker">
        <b>Hollowbrink</b>
        <p>{t('작은 팀이 오래 쓸 데스크톱 도구를 만듭니다.', 'A small team making desktop tools meant to last.')}</p>
        <a href="#" onClick={(e) => (e.preventDefault(), open(guidePage()))}>{t('사용 가이드 문서', 'User guide')}</a>
        {' · '}
        <a href="#" onClick={(e) => (e.preventDefault(), open(makerSite()))}>{t('Hollowbrink 홈', 'Hollowbrink home')}</a>
      </div>
    </div>
  );
}

// ---- thumbnail cache ----------------------------------------------------------------------

export function ThumbCacheRow({ toast }: { toast: Toast }) {
  const [info, setInfo] = useState<{ files: number; bytes: number } | null>(null);
  const read = () => {
    api.thumbCacheInfo()
      .then((r) => {
        const x = r as { files?: unknown; bytes?: unknown };
        setInfo(typeof x.files === 'number' && typeof x.bytes === 'number' ? { files: x.files, bytes: x.bytes } : null);
      })
      .catch(() => setInfo(null));
  };
  useEffect(read, []);
  const clear = async () => {
    try {
      const freed = await api.thumbCacheClear();
      clearAllCaches();
      toast(t('썸네일 캐시를 비웠습니다 ({size})', 'Thumbnail cache cleared ({size})', { size: formatSize(Number(freed) || 0) }), 'ok');
    } catch (e) {
      toast(errorText(e), 'error');
    }
    read();
  };
  return (
    <div className="set-row set-thumbcache">
      <div className="set-row-text">
        <div className="set-label">{t('썸네일 캐시 비우기', 'Clear thumbnail cache')}</div>
        <div className="set-desc">
          {info
            ? t('현재 썸네일 {n}개, {size} 사용 중입니다.', 'Currently {n} thumbnails using {size}.', { n: info.files, size: formatSize(info.bytes) })
            : t('저장된 썸네일이 없습니다.', 'No thumbnails stored.')}
        </div>
      </div>
      <button onClick={() => void clear()}>{t('비우기', 'Clear')}</button>
    </div>
  );
}
