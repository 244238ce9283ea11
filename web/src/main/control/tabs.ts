// The tab operations of both panels: each changes the panel's tab list and
// then goes, softly, where the list says; refusals are told, not thrown.
import { boardMayLeave } from '../panel/canvasActions';
import { setAt } from '../services/store';
import {
  type TabClick, type TabLock, clickTab, closeMany, closeTab, dropAcross, isRefused, multiSelected, newTab, nextTab,
  refusalText, reorder, sendToOther, setLock, switchTo,
} from '../tabs/tabOps';
import { saveTabLists } from '../tabs/tabStorage';
import type { Side } from '../types';
import { type Core, other } from './core';
import type { Navigation } from './navigation';

/** What a tab operation leaves: the new list and, when the panel must go elsewhere, where. */
interface TabStep { list: ReturnType<typeof newTab>; navigate?: string }

export function createTabs(c: Core, nav: Navigation) {
  const { d, panel } = c;

  function saveTabs() {
    if (!c.session.started) return;
    saveTabLists(d.tabs.get());
  }

  function refuseOr<T extends object>(r: T | { refusal: Parameters<typeof refusalText>[0] }): T | null {
    if (isRefused(r)) {
      d.toast(refusalText(r.refusal), 'info');
      return null;
    }
    return r;
  }

  /** The panel's board lets it go to `path` (asked only when it leaves its folder). */
  const mayGo = (side: Side, path: string | undefined) => path === undefined || path === panel(side).cwd || boardMayLeave(side);

  /** Takes the step's list and goes where it says. */
  function apply(side: Side, r: TabStep | null) {
    if (!r || !mayGo(side, r.navigate)) return;
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) nav.navigateSoft(side, r.navigate);
  }

  const tabs = (side: Side) => d.tabs.get()[side];

  function tabClose(side: Side, index?: number) {
    apply(side, refuseOr(closeTab(tabs(side), index)));
  }

  function tabCloseMany(side: Side, indexes: number[]) {
    apply(side, refuseOr(closeMany(tabs(side), indexes)));
  }

  function applyAcross(source: Side, r: ReturnType<typeof dropAcross>) {
    const ok = refuseOr(r);
    const target = other(source);
    if (!ok || !mayGo(source, ok.sourceNavigate) || !mayGo(target, ok.targetNavigate)) return;
    setAt(d.tabs, source, () => ok.source);
    setAt(d.tabs, target, () => ok.target);
    if (ok.sourceNavigate !== undefined) nav.navigateSoft(source, ok.sourceNavigate);
    nav.navigateSoft(target, ok.targetNavigate);
  }

  return {
    saveTabs,
    tabNew: (side: Side) => setAt(d.tabs, side, (l) => newTab(l, panel(side).cwd)),
    tabSwitch: (side: Side, index: number) => apply(side, switchTo(tabs(side), index)),
    tabNext: (side: Side) => apply(side, nextTab(tabs(side))),
    tabClick: (side: Side, index: number, mods: TabClick) => apply(side, clickTab(tabs(side), index, mods)),
    tabClose,
    /** The close action: the multi-selected tabs when two or more are, else the active one. */
    tabCloseAction: (side: Side) => {
      const multi = multiSelected(tabs(side));
      if (multi.length >= 2) tabCloseMany(side, multi);
      else tabClose(side);
    },
    tabCloseMany,
    tabSetLock: (side: Side, index: number, lock: TabLock) => setAt(d.tabs, side, (l) => setLock(l, index, lock)),
    tabReorder: (side: Side, from: number, to: number) => setAt(d.tabs, side, (l) => reorder(l, from, to)),
    tabDropFromOther: (target: Side, index: number) => {
      const source = other(target);
      const [s, t] = source === 0 ? d.tabs.get() : [d.tabs.get()[1], d.tabs.get()[0]];
      applyAcross(source, dropAcross(s, t, index));
    },
    tabSendToOther: (side: Side, indexes: number[]) => {
      const r = sendToOther(tabs(side), tabs(other(side)), indexes);
      if (isRefused(r)) return void refuseOr(r);
      d.dual.set(() => true);
      d.active.set(() => other(side));
      applyAcross(side, r);
    },
  };
}
