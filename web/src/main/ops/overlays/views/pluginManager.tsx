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
import { kindOfFile, proposedExtensions } from '../../flows/pluginDirectory';
import { EMPTY_URL_FORM, InstalledPlugins, PluginDirectory, type UrlForm } from '../../ui/PluginLists';
import { useDismiss } from '../../ui/dismiss';
import type { OverlayProps } from '../registry';
import '../../ui/managers.css';

const fileName = (path: string) => path.slice(path.lastIndexOf('/') + 1);

export default function PluginManagerOverlay({ overlay, close }: OverlayProps<'plugin-mgr'>) {
  const { ops, win } = useWindow();
  const [view, setView] = useState(overlay.view);
  const [plugins, setPlugins] = useState<PluginDef[]>(() => win.ctl.plugins());
  const [url, setUrl] = useState<UrlForm>(EMPTY_URL_FORM);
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
      setUrl(EMPTY_URL_FORM);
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
          <InstalledPlugins plugins={plugins} update={update} remove={remove} openSite={openSite}
            showDirectory={() => setView('directory')} openColumns={() => ops.openOverlay({ kind: 'col-mgr' })}
            openConnections={() => (close(), ops.openOverlay({ kind: 'wfx-manager' }))} />
        ) : (
          <PluginDirectory plugins={plugins} url={url} setUrl={setUrl} busy={busy} install={installFromUrl} openSite={openSite} />
        )}
        <div className="dialog-buttons">
          <button onClick={close}>{t('닫기', 'Close')}</button>
        </div>
      </div>
    </div>
  );
}
