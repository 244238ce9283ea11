// The search bar over a lister plug-in's native window.

import { api } from '../api/api';
import { onEvent } from '../api/events';
import { shownErrorText } from '../i18n/backendText';
import { tp } from '../i18n/lang';
import { TEXTS } from '../i18n/texts';

interface Session { name?: string; search?: boolean }

export interface ListerElements {
  pname: HTMLElement;
  q: HTMLInputElement;
  matchCase: HTMLInputElement;
  prev: HTMLButtonElement;
  next: HTMLButtonElement;
  status: HTMLElement;
  placeholder: HTMLElement;
}

export function listerElements(doc: Document = document): ListerElements {
  const get = <T extends HTMLElement>(id: string) => doc.getElementById(id) as T;
  return {
    pname: get('pname'), q: get<HTMLInputElement>('q'), matchCase: get<HTMLInputElement>('case'),
    prev: get<HTMLButtonElement>('prev'), next: get<HTMLButtonElement>('next'), status: get('status'),
    placeholder: get('placeholder'),
  };
}

export class ListerBar {
  private searchable = false;
  private lastQuery = '';

  constructor(private readonly el: ListerElements, private readonly search = api.wlxSearch) {}

  private setStatus(text: string, miss: boolean): void {
    this.el.status.textContent = text;
    this.el.status.classList.toggle('miss', miss);
  }

  applySession(s: Session | null): void {
    if (!s) return;
    this.el.pname.textContent = s.name || 'WLX';
    this.searchable = s.search === true;
    this.el.q.disabled = !this.searchable;
    this.el.q.value = '';
    this.lastQuery = '';
    this.setStatus(this.searchable ? '' : tp(TEXTS.listerNoSearch), false);
    this.el.placeholder.hidden = true;
  }

  async find(backwards: boolean): Promise<void> {
    const text = this.el.q.value;
    const first = text !== this.lastQuery;
    this.lastQuery = text;
    if (text === '') {
      this.setStatus('', false);
      return;
    }
    if (!this.searchable) {
      this.setStatus(tp(TEXTS.listerSearchUnsupported), true);
      return;
    }
    try {
      const found = await this.search(text, this.el.matchCase.checked, false, backwards, first);
      if (found) this.setStatus('', false);
      else this.setStatus(tp(TEXTS.listerNotFound), true);
    } catch (e) {
      this.searchable = false;
      this.setStatus(shownErrorText(e), true);
    }
  }

  focusSearch(): void {
    if (!this.searchable) return;
    this.el.q.focus();
    this.el.q.select();
  }

  install(): void {
    this.el.q.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        void this.find(e.shiftKey);
      } else if (e.key === 'Escape') {
        this.el.q.blur();
      }
    });
    this.el.prev.addEventListener('click', () => void this.find(true));
    this.el.next.addEventListener('click', () => void this.find(false));
  }
}

export function startListerPage(): void {
  const bar = new ListerBar(listerElements());
  bar.install();
  api.wlxSessionInfo().then((s) => bar.applySession(s), () => {});
  void onEvent('wlx-session', (s) => bar.applySession(s));
  void onEvent('wlx-focus-search', () => bar.focusSearch());
  void onEvent('wlx-find-next', (backwards) => void bar.find(backwards === true));
}
