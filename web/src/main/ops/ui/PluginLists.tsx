// The two views of the plug-in manager: the registered plug-ins with their
// settings, and the directory of recommended ones with the install-from-URL
// form.
import { useEffect, useState } from 'react';
import type { PluginDef } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { splitExtensions } from '../../places/archive';
import { DIRECTORY, DIRECTORY_SITE, type PluginKind } from '../flows/pluginDirectory';

const KINDS: PluginKind[] = ['wcx', 'wlx', 'wdx', 'wfx'];

export interface UrlForm {
  url: string;
  kind: PluginKind;
  name: string;
  exts: string;
}

export const EMPTY_URL_FORM: UrlForm = { url: '', kind: 'wcx', name: '', exts: '' };

function ExtensionsField({ plugin, update }: { plugin: PluginDef; update(p: PluginDef): void }) {
  const [text, setText] = useState((plugin.extensions ?? []).join(';'));
  useEffect(() => setText((plugin.extensions ?? []).join(';')), [plugin.extensions]);
  return (
    <input className="exts" value={text} title={t('처리할 확장자 (세미콜론 구분)', 'Extensions handled (semicolon-separated)')}
      onChange={(e) => setText(e.target.value)} onKeyDown={(e) => e.stopPropagation()}
      onBlur={() => update({ ...plugin, extensions: splitExtensions(text) })} />
  );
}

export interface InstalledProps {
  plugins: PluginDef[];
  update(p: PluginDef): Promise<void>;
  remove(p: PluginDef): Promise<void>;
  openSite(address: string): void;
  showDirectory(): void;
  openColumns(): void;
  /** Closes the manager for the connections of a file-system plug-in. */
  openConnections(): void;
}

export function InstalledPlugins(shown: InstalledProps) {
  return (
    <>
      <p className="note">
        {t(
          '64비트 플러그인(.wcx64 / .wlx64 / .wdx64 / .wfx64) 또는 플러그인이 든 .zip을 추가할 수 있습니다. WCX = 압축(탐색/추출), WLX = 뷰어(F3), WDX = 컨텐츠 컬럼, WFX = 가상 파일시스템(🌐 네트워크 마운트). WLX는 감지 문자열로 처리 파일을 자동 매칭하고, WDX 필드는 ‘컬럼 구성’에서 패널 컬럼으로 추가합니다.',
          'Add a 64-bit plugin (.wcx64 / .wlx64 / .wdx64 / .wfx64) or a .zip containing one. WCX = archive (browse/extract), WLX = lister (F3), WDX = content columns, WFX = virtual file system (🌐 Network mounts). WLX auto-matches files via the detect string; add WDX fields as panel columns in ‘Columns’.',
        )}
      </p>
      {shown.plugins.length === 0 ? (
        <div className="empty">
          <p>{t('아직 등록된 플러그인이 없습니다', 'No plugins added yet')}</p>
          <ol>
            <li>{t('플러그인 디렉토리 웹 사이트에서 64비트 플러그인을 받습니다.', 'Download a 64-bit plugin from a plugin directory web site.')}{' '}
              <button className="link" onClick={() => shown.openSite(DIRECTORY_SITE)}>{t('사이트 열기', 'Open site')}</button></li>
            <li>{t('받은 압축을 통째로 풀어 둡니다(부속 DLL·설정 파일이 함께 필요할 수 있어요).', 'Unpack the whole archive (some plugins need companion DLLs or config files).')}</li>
            <li>{t('위 “+ 플러그인 추가”로 .wcx64 / .wlx64 파일을 선택합니다.', 'Use “+ Add plugin” above and pick the .wcx64 / .wlx64 file.')}</li>
          </ol>
          <p className="note">{t('추천: 7-Zip(.7z·.rar 탐색)·Imagine(이미지 뷰어)·SrcView(소스 코드 뷰어). 32비트 전용 플러그인은 64비트 빌드가 있는지 확인하세요.', 'Recommended: 7-Zip (.7z/.rar browsing), Imagine (image viewer), SrcView (source viewer). For 32-bit-only plugins, check whether a 64-bit build exists.')}</p>
          <button onClick={() => shown.showDirectory()}>{t('디렉토리에서 찾아보기 →', 'Browse the directory →')}</button>
        </div>
      ) : (
        <ul className="manager-list">
          {shown.plugins.map((p) => (
            <li key={p.id} className={p.enabled === false ? 'off' : undefined} data-plugin={p.name}>
              <input type="checkbox" checked={p.enabled !== false} onChange={(e) => void shown.update({ ...p, enabled: e.target.checked })} />
              <span className="badge">{p.kind.toUpperCase()}</span>
              <span className="name" title={p.path}>{p.name}</span>
              {p.kind === 'wcx' && <ExtensionsField plugin={p} update={(next) => void shown.update(next)} />}
              {p.kind === 'wdx' && (
                <button title={t('이 플러그인의 필드를 컬럼으로 추가', "Add this plugin's fields as columns")} onClick={shown.openColumns}>
                  {t('{n}개 필드 · 컬럼 구성', '{n} fields · Columns', { n: p.fields?.length ?? 0 })}
                </button>
              )}
              {p.kind === 'wfx' && (
                <button title={t('마운트·자격 증명 관리', 'Manage mounts and credentials')} onClick={shown.openConnections}>
                  {t('가상 파일시스템 · 접속 관리', 'Virtual file system · Connections')}
                </button>
              )}
              {p.kind === 'wlx' && (
                <span title={p.detect ? t('감지 문자열: {detect}', 'Detect string: {detect}', { detect: p.detect }) : t('확장자/감지 제한 없음 — 모든 파일에 시도', 'No extension/detect limit — tried on all files')}>
                  {(p.extensions ?? []).length > 0 ? p.extensions.join(';') : p.detect ? t('자동 감지', 'Auto-detect') : t('모든 파일', 'All files')}
                </span>
              )}
              <button onClick={() => void shown.remove(p)}>{t('제거', 'Remove')}</button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export interface DirectoryProps {
  plugins: PluginDef[];
  url: UrlForm;
  setUrl(form: UrlForm): void;
  busy: boolean;
  install(): Promise<void>;
  openSite(address: string): void;
}

export function PluginDirectory(form: DirectoryProps) {
  return (
    <>
      <p className="note">
        {t(
          '인기 플러그인을 골라 소개 페이지에서 받거나, 직접 다운로드 링크(.zip / .wcx64 등)를 붙여넣어 한 번에 설치합니다. 받은 항목에서 64비트 DLL을 찾아 검증 후 등록합니다. 외부 사이트의 파일이므로 신뢰할 수 있는 출처인지 확인하세요.',
          'Pick a popular plugin to download from its page, or paste a direct link (.zip / .wcx64, etc.) to install in one step. The 64-bit DLL is located, validated and registered. Files come from third-party sites — make sure you trust the source.',
        )}
      </p>
      <div className="manager-form url-form">
        <input value={form.url.url} placeholder={t('플러그인 .zip의 직접 다운로드 주소', 'Direct download address of a plugin .zip')} onChange={(e) => form.setUrl({ ...form.url, url: e.target.value })} />
        <select value={form.url.kind} onChange={(e) => form.setUrl({ ...form.url, kind: e.target.value as PluginKind })}>
          {KINDS.map((k) => <option key={k} value={k}>{k.toUpperCase()}</option>)}
        </select>
        <input value={form.url.name} placeholder={t('이름 (선택)', 'Name (optional)')} onChange={(e) => form.setUrl({ ...form.url, name: e.target.value })} />
        {form.url.kind === 'wcx' && <input value={form.url.exts} placeholder={t('확장자 예: zip;7z', 'Extensions e.g. zip;7z')} onChange={(e) => form.setUrl({ ...form.url, exts: e.target.value })} />}
        <button className="primary" disabled={form.busy} onClick={() => void form.install()}>{form.busy ? t('설치 중…', 'Installing…') : t('설치', 'Install')}</button>
      </div>
      <ul className="directory">
        {DIRECTORY.map((d) => (
          <li key={d.id}>
            <span className="badge">{d.kind.toUpperCase()}</span>
            <b>{d.name}</b>
            {form.plugins.some((p) => p.name.toLowerCase() === d.name.toLowerCase()) && <span className="chip">{t('설치됨', 'Installed')}</span>}
            <p>{t(...d.desc)}</p>
            <button onClick={() => {
              form.setUrl({ url: '', kind: d.kind, name: d.name, exts: d.exts });
              form.openSite(d.homepage);
            }}>{t('받기 & 설치 준비', 'Get & prep install')}</button>
          </li>
        ))}
      </ul>
      <p>{t('더 많은 플러그인: ', 'More plugins: ')}<button className="link" onClick={() => form.openSite(DIRECTORY_SITE)}>{t('플러그인 디렉토리', 'Plugin directory')}</button></p>
    </>
  );
}
