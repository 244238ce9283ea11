// PowerPoint presentations: every slide drawn at its size, scaled to the
// view's width and stacked with its number.
import type { CSSProperties } from 'react';
import { useRef } from 'react';
import { t } from '../../i18n/lang';
import type { ViewerProps } from '../registry';
import { useElementSize } from '../useElementSize';
import { LoadOverlay, useLoaded } from './office/loading';
import { parsePptx } from './office/pptx';
import type { Item, Para, Presentation, Slide } from './office/pptxModel';

const NOTES: Record<string, [string, string]> = { chart: ['차트', 'Chart'], diagram: ['스마트아트', 'SmartArt'], object: ['개체', 'Object'] };

function noteText(note: string): string {
  if (note.startsWith('image:')) {
    const ext = note.slice(6);
    return t('{ext} 그림(표시 불가)', '{ext} image (cannot display)', { ext });
  }
  const pair = NOTES[note];
  return pair ? t(pair[0], pair[1]) : note;
}

function Paragraphs({ paras }: { paras: Para[] }) {
  return (
    <>
      {paras.map((p, i) => (
        <p key={i} className="pptx-para" style={{ textAlign: p.align ?? 'left', marginLeft: p.level * 24 }}>
          {p.bullet && <span>{`${p.bullet} `}</span>}
          {p.runs.length === 0 ? <br /> : p.runs.map((r, j) => (r.text === '\n' ? <br key={j} /> : (
            <span key={j} style={{
              fontSize: r.sz, fontWeight: r.b ? 700 : undefined, fontStyle: r.i ? 'italic' : undefined,
              textDecoration: r.u ? 'underline' : undefined, color: r.color, fontFamily: r.font,
            }}>{r.text}</span>
          )))}
        </p>
      ))}
    </>
  );
}

const JUSTIFY: Record<string, CSSProperties['justifyContent']> = { ctr: 'center', b: 'flex-end' };

function SlideItem({ item }: { item: Item }) {
  const style: CSSProperties = {
    left: item.x, top: item.y, width: item.w, height: item.h, background: item.fill,
    border: item.line ? `1px solid ${item.line}` : undefined,
    transform: item.rot ? `rotate(${item.rot}deg)` : undefined,
    justifyContent: JUSTIFY[item.anchor ?? 't'] ?? 'flex-start',
  };
  return (
    <div className="pptx-item" style={style} data-testid="pptx-item">
      {item.img && <img src={item.img} alt="" draggable={false} />}
      {item.note && <div className="pptx-note">{noteText(item.note)}</div>}
      {item.paras && <div className="pptx-text"><Paragraphs paras={item.paras} /></div>}
      {item.table && (
        <table className="pptx-table">
          <colgroup>{item.table.widths.map((w, i) => <col key={i} style={{ width: w }} />)}</colgroup>
          <tbody>
            {item.table.rows.map((row, r) => (
              <tr key={r} style={{ height: row.h }}>
                {row.cells.map((c, k) => (c.merged ? null : (
                  <td key={k} colSpan={c.colSpan} rowSpan={c.rowSpan} style={{ background: c.fill }}><Paragraphs paras={c.paras} /></td>
                )))}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function SlideView({ slide, n, scale }: { slide: Slide; n: number; scale: number }) {
  return (
    <figure className="pptx-slide-frame" data-testid="pptx-slide" style={{ width: slide.w * scale, height: slide.h * scale + 22 }}>
      <figcaption>{n}</figcaption>
      <div className="pptx-slide" style={{
        width: slide.w, height: slide.h, transform: `scale(${scale})`, transformOrigin: 'top left',
        background: slide.bgImg ? `center / cover no-repeat url("${slide.bgImg}")` : slide.bg ?? '#ffffff',
      }}>
        {slide.items.map((item, i) => <SlideItem key={i} item={item} />)}
      </div>
    </figure>
  );
}

export default function PptxViewer({ descriptor }: ViewerProps<'pptx'>) {
  const state = useLoaded<Presentation>(descriptor.path, parsePptx, (p) => p.urls.forEach((u) => URL.revokeObjectURL(u)));
  const box = useRef<HTMLDivElement>(null);
  const width = useElementSize(box, { w: 0, h: 0 }).w;
  return (
    <div className="doc-view pptx-view" ref={box} data-testid="pptx-view">
      <LoadOverlay state={state} loading={t('슬라이드 불러오는 중…', 'Loading slides…')}
        failed={t('파워포인트 문서를 불러올 수 없습니다', 'Cannot load PowerPoint document')} />
      {state.at === 'ready' && state.value.slides.map((s, i) => (
        <SlideView key={i} slide={s} n={i + 1} scale={width > 32 ? Math.min(1, (width - 32) / s.w) : 1} />
      ))}
    </div>
  );
}
