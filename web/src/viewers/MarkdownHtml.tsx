// Markdown shown read-only in the main window (the quick preview, folder
// introductions, the calendar's note preview). The renderer and its
// libraries load on first use, so they never reach the page's start-up code.
import { useEffect, useState } from 'react';
import './markdown.css';

const renderer = () => import('./kinds/markdown/render');

/** Sanitised HTML of a Markdown text; `folder` resolves relative links and pictures. */
export async function renderMarkdown(text: string, folder?: string | null): Promise<string> {
  return (await renderer()).renderMarkdown(text, folder);
}

/** A click on an in-page link ("#id") scrolls to its heading within the document. */
function followInPageLink(e: React.MouseEvent<HTMLDivElement>) {
  const a = (e.target as HTMLElement).closest?.('a');
  const href = a?.getAttribute('href') ?? '';
  if (!href.startsWith('#')) return;
  e.preventDefault();
  const id = decodeURIComponent(href.slice(1));
  const target = Array.from(e.currentTarget.querySelectorAll('[id]')).find((el) => el.id === id);
  target?.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

export function MarkdownHtml({ text, folder, className = '', testId = 'md-rendered' }: {
  text: string; folder?: string | null; className?: string; testId?: string;
}) {
  const [html, setHtml] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void renderMarkdown(text, folder).then((h) => live && setHtml(h));
    return () => {
      live = false;
    };
  }, [text, folder]);
  if (html === null) return null;
  // Sanitised by the renderer: markup, then each diagram on its own.
  return <div className={`md-rendered ${className}`} data-testid={testId} onClick={followInPageLink} dangerouslySetInnerHTML={{ __html: html }} />;
}
