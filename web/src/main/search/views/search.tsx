// The search dialog over the window: its hits lead the active panel.
import { useMemo } from 'react';
import { api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { pushSearchHistory } from '../../../settings/stored';
import { type SearchHit, feedRows, hitFolder } from '../hits';
import { SearchSheet } from '../SearchSheet';
import { useWindow } from '../../services/context';
import { errorText } from '../../services/toasts';
import type { OverlayProps } from '../../ops/overlays/registry';

function remember(name: string) {
  const n = name.trim();
  if (n !== '') pushSearchHistory(n);
}

export default function SearchOverlay({ overlay, close }: OverlayProps<'search'>) {
  const { win, ops } = useWindow();
  const acts = useMemo(() => {
    const side = () => win.active.get();
    return {
      jump: (hit: SearchHit, name: string) => {
        remember(name);
        win.ctl.navigate(side(), hitFolder(hit), hit.name);
      },
      open: (hit: SearchHit, name: string) => {
        remember(name);
        if (hit.isDir) win.ctl.navigate(side(), hit.path);
        else api.openPath(hit.path).catch((e) => ops.showToast(errorText(e), 'error'));
      },
      feed: (hits: SearchHit[], name: string) => {
        remember(name);
        const x = side();
        win.ctl.showFlatList(x, feedRows(hits, win.panels.get()[x].cwd));
        ops.showToast(t('검색 결과 {n}개를 패널에 표시했습니다', 'Showing {n} search results in panel', { n: hits.length }), 'ok');
      },
    };
  }, [win, ops]);
  return <SearchSheet root={overlay.root} close={close} {...acts} />;
}
