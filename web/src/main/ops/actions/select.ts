// Selection in the active panel.
import { t } from '../../../i18n/lang';
import { invertSelection, selectAll, selectNone, selectSameExt, wildcardSelect } from '../selection/selection';
import type { ActionContext, GroupBodies } from './context';

function askWildcard(c: ActionContext, select: boolean) {
  c.openOverlay({
    kind: 'dialog',
    req: {
      kind: 'input',
      title: select ? t('와일드카드 선택', 'Select by wildcard') : t('와일드카드 선택 해제', 'Deselect by wildcard'),
      message: t('예: *.txt / IMG_????.jpg / 보고서*', 'e.g. *.txt / IMG_????.jpg / report*'),
      value: '*',
      okLabel: select ? t('선택', 'Select') : t('해제', 'Deselect'),
      onOk: (pattern) => c.withRows((p, r) => wildcardSelect(p, r, pattern, select)),
    },
  });
}

export function selectActions(c: ActionContext): GroupBodies<'select'> {
  return {
    'select-all': () => c.withRows(selectAll),
    'select-wild': () => askWildcard(c, true),
    'deselect-wild': () => askWildcard(c, false),
    'select-none': () => c.withRows((p) => selectNone(p)),
    'select-invert': () => c.withRows(invertSelection),
    'select-ext': () => c.withRows(selectSameExt),
  };
}
