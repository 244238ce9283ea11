/// <reference types="vite/client" />
// PDF documents opened by pdf.js in the page (its worker script is one of the
// page's own assets), and the first page of one as a picture for tiles.
// pdf.js never runs a document's scripts here and never evaluates code.
import { GlobalWorkerOptions, PDFWorker, getDocument, type PDFDocumentLoadingTask } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

GlobalWorkerOptions.workerSrc = workerUrl;

export const PDF_THUMB_WIDTH = 480;

// One worker for every first page: starting pdf.js's worker (a large script)
// for each document made a folder of PDFs wait seconds. A document closed
// with destroy() leaves a worker it was given running.
let shared: PDFWorker | null = null;
const thumbWorker = () => (shared && !shared.destroyed ? shared : (shared = PDFWorker.create({ name: 'first-pages' })));

/** Starts opening a document; destroying the task ends it and its document. */
export function openPdf(url: string, worker?: PDFWorker): PDFDocumentLoadingTask {
  return getDocument({ url, isEvalSupported: false, enableXfa: false, ...(worker ? { worker } : {}) });
}

export async function renderFirstPage(url: string): Promise<string> {
  const task = openPdf(url, thumbWorker());
  const doc = await task.promise;
  try {
    const page = await doc.getPage(1);
    const base = page.getViewport({ scale: 1 });
    const viewport = page.getViewport({ scale: PDF_THUMB_WIDTH / base.width });
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(viewport.width);
    canvas.height = Math.round(viewport.height);
    await page.render({ canvas, viewport }).promise;
    return canvas.toDataURL('image/png');
  } finally {
    await doc.destroy();
  }
}
