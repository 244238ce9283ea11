// The things the live preview draws in place of markup: pictures, task
// boxes, rules and diagrams.
import { type EditorView, WidgetType } from '@codemirror/view';
import { type Drawn, drawDiagram } from './diagrams';

export class PictureWidget extends WidgetType {
  constructor(readonly url: string, readonly alt: string) {
    super();
  }
  eq(other: PictureWidget) {
    return other.url === this.url && other.alt === this.alt;
  }
  /**
   * The picture inside a box of its own: on a load error only the box's
   * content changes. The editor reads a changed widget root as typed text, so
   * swapping the root itself would write the fallback into the document.
   */
  toDOM() {
    const box = document.createElement('span');
    box.className = 'cm-md-picture-box';
    const img = document.createElement('img');
    img.className = 'cm-md-picture';
    img.src = this.url;
    img.alt = this.alt;
    img.addEventListener('error', () => {
      const note = document.createElement('span');
      note.className = 'cm-md-picture-missing';
      note.textContent = `🖼 ${this.alt}`;
      box.replaceChildren(note);
    }, { once: true });
    box.append(img);
    return box;
  }
}

/** A task box; a click writes the other state into the document. */
export class TaskWidget extends WidgetType {
  constructor(readonly checked: boolean, readonly at: number) {
    super();
  }
  eq(other: TaskWidget) {
    return other.checked === this.checked && other.at === this.at;
  }
  toDOM(view: EditorView) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.className = 'cm-md-task';
    box.checked = this.checked;
    box.addEventListener('mousedown', (e) => e.preventDefault());
    box.addEventListener('click', (e) => {
      e.preventDefault();
      if (view.state.readOnly) return;
      view.dispatch({ changes: { from: this.at, to: this.at + 3, insert: this.checked ? '[ ]' : '[x]' } });
    });
    return box;
  }
  ignoreEvent() {
    return false;
  }
}

export class RuleWidget extends WidgetType {
  eq() {
    return true;
  }
  toDOM() {
    const hr = document.createElement('hr');
    hr.className = 'cm-md-rule';
    return hr;
  }
}

/** A diagram drawn from its source; `settled` tells when the drawing is known. */
export class DiagramWidget extends WidgetType {
  constructor(readonly source: string, readonly onSettled: (source: string, d: Drawn) => void) {
    super();
  }
  eq(other: DiagramWidget) {
    return other.source === this.source;
  }
  toDOM() {
    const box = document.createElement('div');
    box.className = 'cm-md-diagram md-diagram';
    void drawDiagram(this.source).then((d) => {
      // The SVG was sanitised when drawn.
      if ('svg' in d) box.innerHTML = d.svg;
      this.onSettled(this.source, d);
    });
    return box;
  }
  get estimatedHeight() {
    return 160;
  }
}

/** The error of a diagram, below its code. */
export class DiagramErrorWidget extends WidgetType {
  constructor(readonly message: string) {
    super();
  }
  eq(other: DiagramErrorWidget) {
    return other.message === this.message;
  }
  toDOM() {
    const p = document.createElement('div');
    p.className = 'cm-md-diagram-error md-diagram-error';
    p.textContent = this.message;
    return p;
  }
}
