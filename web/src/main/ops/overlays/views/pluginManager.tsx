// The plug-in manager: the registered plug-ins (enable, configure, add,
// remove) and a small directory of recommended ones with an install-from-URL
// form. The list is read again after every change.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../../api/api';
import { dialogs } from '../../../../api/desktop';
import type { PluginDef } from '../../../../api/records';
import { t } from '../../../../i18n/lang';
import { useWindow } from '../../../services/context';
import { errorText } from '../../../services/toasts';
import { pluginAddedText, splitExtensions, stem } from '../../../places/archive';
import { DIRECTORY, DIRECTORY_SITE, type PluginKind, kindOfFile, proposedExtensions } from '../../flows/pluginDirectory';
import { useDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import '../../ui/managers.css';

const KINDS: PluginKind[] = ['wcx', 'wlx', 'wdx', 'wfx'];
const fileName = (path: string) => path.slice(path.lastIndexOf('/') + 1);

function ExtensionsField({ plugin, update }: { plugin: PluginDef; update(p: PluginDef): void }) {
  const [text, setText] = useState((plugin.extensions ?? []).join(';'));
  useEffect(() => setText((plugin.extensions ?? []).join(';')), [plugin.extensions]);
  return (
    <input className="exts" value={text} title={t('처리할 확장자 (세미콜론 구분)', 'Extensions handled (semicolon-separated)')}
      onChange={(e) => setText(e.target.value)} onKeyDown={(e) => e.stopPropagation()}
      onBlur={() => update({ ...plugin, extensions: splitExtensions(text) })} />
  );
}

export default function PluginManagerOverlay({ overlay, close }: OverlayProps<'plugin-mgr'>) {
  const { ops, win } = useWindow();
  const [view, setView] = useState(overlay.view);
  const [plugins, setPlugins] = useState<PluginDef[]>(() => win.ctl.plugins());
  const [url, setUrl] = useState({ url: '', kind: 'wcx' as PluginKind, name: '', exts: '' });
  const [busy, setBusy] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, close);
  useEffect(() => setView(overlay.view), [overlay.view]);
  const toast = ops.showToast;
  const fail = (e: unknown) => toast(errorText(e), 'error');

  async function reload() {
    try {
      const list = await api.pluginsGet();
      win.ctl.setPlugins(list);
      setPlugins(win.ctl.plugins());
    } catch (e) {
      fail(e);
    }
  }
  useEffect(() => void reload(), []);

  const update = (p: PluginDef) => api.pluginsUpdate(p).then(reload, fail);
  const remove = (p: PluginDef) => api.pluginsRemove(p.id).then(reload, fail);

  /** Asks a packer's extensions; null when the user cancels. */
  const askExtensions = (path: string): Promise<string[] | null> => new Promise((resolve) => ops.requestDialog({
    kind: 'input', title: t('플러그인 추가', 'Add plugin'),
    message: t('이 압축 플러그인이 처리할 확장자를 입력하세요 (세미콜론으로 구분, 예: zip;7z)', 'Enter the extensions this archive plugin handles (semicolon-separated, e.g. zip;7z)'),
    value: proposedExtensions(path), onOk: (text) => resolve(splitExtensions(text)), onCancel: () => resolve(null),
  }));

  async function addPlugin() {
    let path: string | null;
    try {
      path = await dialogs.open({
        title: t('64비트 플러그인 또는 플러그인이 든 .zip 선택', 'Select a 64-bit plugin or a .zip containing one'),
        filters: [
          { name: t('플러그인', 'Plugins'), extensions: ['zip', 'wcx64', 'wcx', 'wlx64', 'wlx', 'wdx64', 'wdx', 'wfx64', 'wfx'] },
          { name: t('모든 파일', 'All files'), extensions: ['*'] },
        ],
      });
    } catch (e) {
      return fail(e);
    }
    if (typeof path !== 'string' || path === '') return;
    try {
      let def: unknown;
      if (path.toLowerCase().endsWith('.zip')) {
        const info = (await api.inspectPluginZip(path)) as { kind?: string | null; name?: string | null } | null;
        if (!info?.kind) return toast(t('압축 안에서 64비트 플러그인을 찾지 못했습니다', 'No 64-bit plugin was found in the archive'), 'error');
        const extensions = info.kind === 'wcx' ? await askExtensions(path) : [];
        if (extensions === null) return;
        def = await api.installPluginFromFile(path, info.kind, extensions, info.name || stem(fileName(path)));
      } else {
        const kind = kindOfFile(path);
        const extensions = kind === 'wcx' ? await askExtensions(path) : [];
        if (extensions === null) return;
        def = await api.pluginsAdd(path, kind, extensions);
      }
      toast(pluginAddedText(def as Partial<PluginDef>), 'ok');
      await reload();
    } catch (e) {
      fail(e);
    }
  }

  async function installFromUrl() {
    if (url.url.trim() === '') return toast(t('다운로드 URL을 입력하세요', 'Enter a download URL'), 'error');
    setBusy(true);
    try {
      const name = url.name.trim() || 'plugin';
      await api.installPluginFromUrl(url.url.trim(), url.kind, splitExtensions(url.exts), name);
      toast(t('설치 완료: {name}', 'Installed: {name}', { name }), 'ok');
      await reload();
      setView('installed');
      setUrl({ url: '', kind: 'wcx', name: '', exts: '' });
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  }

  const openSite = (address: string) => void api.openPath(address).catch(fail);

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog manager plugin-manager" role="dialog" aria-modal="true">
        <div className="manager-head">
          <h3>{t('플러그인 관리', 'Plugin manager')}</h3>
          <button onClick={() => ops.openOverlay({ kind: 'col-mgr' })}>{t('컬럼 구성', 'Columns')}</button>
          {view === 'installed' && <button data-act="add" onClick={() => void addPlugin()}>+ {t('플러그인 추가', 'Add plugin')}</button>}
        </div>
        <div className="tabs" role="tablist">
          <button role="tab" aria-selected={view === 'installed'} onClick={() => setView('installed')}>{t('설치됨 ({n})', 'Installed ({n})', { n: plugins.length })}</button>
          <button role="tab" aria-selected={view === 'directory'} onClick={() => setView('directory')}>{t('디렉토리', 'Directory')}</button>
        </div>
        {view === 'installed' ? (
          <>
            <p className="note">
              {t(
                '64비트 플러그인(.wcx64 / .wlx64 / .wdx64 / .wfx64) 또는 플러그인이 든 .zip을 추가할 수 있습니다. WCX = 압축(탐색/추출), WLX = 뷰어(F3), WDX = 컨텐츠 컬럼, WFX = 가상 파일시스템(🌐 네트워크 마운트). WLX는 감지 문자열로 처리 파일을 자동 매칭하고, WDX 필드는 ‘컬럼 구성’에서 패널 컬럼으로 추가합니다.',
                'Add a 64-bit plugin (.wcx64 / .wlx64 / .wdx64 / .wfx64) or a .zip containing one. WCX = archive (browse/extract), WLX = lister (F3), WDX = content columns, WFX = virtual file system (🌐 Network mounts). WLX auto-matches files via the detect string; add WDX fields as panel columns in ‘Columns’.',
              )}
            </p>
            {plugins.length === 0 ? (
              <div className="empty">
                <p>{t('아직 등록된 플러그인이 없습니다', 'No plugins added yet')}</p>
                <ol>
                  <li>{t('플러그인 디렉토리 웹 사이트에서 64비트 플러그인을 받습니다.', 'Download a 64-bit plugin from a plugin directory web site.')}{' '}
                    <button className="link" onClick={() => openSite(DIRECTORY_SITE)}>{t('사이트 열기', 'Open site')}</button></li>
                  <li>{t('받은 압축을 통째로 풀어 둡니다(부속 DLL·설정 파일이 함께 필요할 수 있어요).', 'Unpack the whole archive (some plugins need companion DLLs or config files).')}</li>
                  <li>{t('위 “+ 플러그인 추가”로 .wcx64 / .wlx64 파일을 선택합니다.', 'Use “+ Add plugin” above and pick the .wcx64 / .wlx64 file.')}</li>
                </ol>
                <p className="note">{t('추천: 7-Zip(.7z·.rar 탐색)·Imagine(이미지 뷰어)·SrcView(소스 코드 뷰어). 32비트 전용 플러그인은 64비트 빌드가 있는지 확인하세요.', 'Recommended: 7-Zip (.7z/.rar browsing), Imagine (image viewer), SrcView (source viewer). For 32-bit-only plugins, check whether a 64-bit build exists.')}</p>
                <button onClick={() => setView('directory')}>{t('디렉토리에서 찾아보기 →', 'Browse the directory →')}</button>
              </div>
            ) : (
              <ul className="manager-list">
                {plugins.map((p) => (
                  <li key={p.id} className={p.enabled === false ? 'off' : undefined} data-plugin={p.name}>
                    <input type="checkbox" checked={p.enabled !== false} onChange={(e) => void update({ ...p, enabled: e.target.checked })} />
                    <span className="badge">{p.kind.toUpperCase()}</span>
                    <span className="name" title={p.path}>{p.name}</span>
                    {p.kind === 'wcx' && <ExtensionsField plugin={p} update={(next) => void update(next)} />}
                    {p.kind === 'wdx' && (
                      <button title={t('이 플러그인의 필드를 컬럼으로 추가', "Add this plugin's fields as columns")} onClick={() => ops.openOverlay({ kind: 'col-mgr' })}>
                        {t('{n}개 필드 · 컬럼 구성', '{n} fields · Columns', { n: p.fields?.length ?? 0 })}
                      </button>
                    )}
                    {p.kind === 'wfx' && (
                      <button title={t('마운트·자격 증명 관리', 'Manage mounts and credentials')} onClick={() => (close(), ops.openOverlay({ kind: 'wfx-manager' }))}>
                        {t('가상 파일시스템 · 접속 관리', 'Virtual file system · Connections')}
                      </button>
                    )}
                    {p.kind === 'wlx' && (
                      <span title={p.detect ? t('감지 문자열: {detect}', 'Detect string: {detect}', { detect: p.detect }) : t('확장자/감지 제한 없음 — 모든 파일에 시도', 'No extension/detect limit — tried on all files')}>
                        {(p.extensions ?? []).length > 0 ? p.extensions.join(';') : p.detect ? t('자동 감지', 'Auto-detect') : t('모든 파일', 'All files')}
                      </span>
                    )}
                    <button onClick={() => void remove(p)}>{t('제거', 'Remove')}</button>
                  </li>
                ))}
              </ul>
            )}
          </>
        ) : (
          <>
            <p className="note">
              {t(
                '인기 플러그인을 골라 소개 페이지에서 받거나, 직접 다운로드 링크(.zip / .wcx64 등)를 붙여넣어 한 번에 설치합니다. 받은 항목에서 64비트 DLL을 찾아 검증 후 등록합니다. 외부 사이트의 파일이므로 신뢰할 수 있는 출처인지 확인하세요.',
                'Pick a popular plugin to download from its page, or paste a direct link (.zip / .wcx64, etc.) to install in one step. The 64-bit DLL is located, validated and registered. Files come from third-party sites — make sure you trust the source.',
              )}
            </p>
            <div className="manager-form url-form">
              <input value={url.url} placeholder={t('플러그인 .zip의 직접 다운로드 주소', 'Direct download address of a plugin .zip')} onChange={(e) => setUrl({ ...url, url: e.target.value })} />
              <select value={url.kind} onChange={(e) => setUrl({ ...url, kind: e.target.value as PluginKind })}>
                {KINDS.map((k) => <option key={k} value={k}>{k.toUpperCase()}</option>)}
              </select>
              <input value={url.name} placeholder={t('이름 (선택)', 'Name (optional)')} onChange={(e) => setUrl({ ...url, name: e.target.value })} />
              {url.kind === 'wcx' && <input value={url.exts} placeholder={t('확장자 예: zip;7z', 'Extensions e.g. zip;7z')} onChange={(e) => setUrl({ ...url, exts: e.target.value })} />}
              <button className="primary" disabled={busy} onClick={() => void installFromUrl()}>{busy ? t('설치 중…', 'Installing…') : t('설치', 'Install')}</button>
            </div>
            <ul className="directory">
              {DIRECTORY.map((d) => (
                <li key={d.id}>
                  <span className="badge">{d.kind.toUpperCase()}</span>
                  <b>{d.name}</b>
                  {plugins.some((p) => p.name.toLowerCase() === d.name.toLowerCase()) && <span className="chip">{t('설치됨', 'Installed')}</span>}
                  <p>{t(...d.desc)}</p>
                  <button onClick={() => {
                    setUrl({ url: '', kind: d.kind, name: d.name, exts: d.exts });
                    openSite(d.homepage);
                  }}>{t('받기 & 설치 준비', 'Get & prep install')}</button>
                </li>
              ))}
            </ul>
            <p>{t('더 많은 플러그인: ', 'More plugins: ')}<button className="link" onClick={() => openSite(DIRECTORY_SITE)}>{t('플러그인 디렉토리', 'Plugin directory')}</button></p>
          </>
        )}
        <div className="dialog-buttons">
          <button onClick={close}>{t('닫기', 'Close')}</button>
        </div>
      </div>
    </div>
  );
}
