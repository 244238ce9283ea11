// Connection ports (one per side) and resize handles (one per corner) of a
// card, group or note. Their screen size stays the same at any zoom: the
// scene carries the inverse scale as a CSS variable.
import { memo } from 'react';
import { t } from '../../i18n/lang';

const SIDES = ['top', 'right', 'bottom', 'left'] as const;
const CORNERS = ['nw', 'ne', 'sw', 'se'] as const;

export const Ports = memo(function Ports() {
  const tip = t('드래그해 연결', 'Drag to connect');
  return <>{SIDES.map((s) => <span key={s} className={`cv-port cv-port-${s}`} data-cv="port" data-side={s} title={tip} />)}</>;
});

export const Handles = memo(function Handles() {
  return <>{CORNERS.map((c) => <span key={c} className={`cv-handle cv-handle-${c}`} data-cv="resize" data-corner={c} />)}</>;
});
