// PDF documents in the web view's own reader. The local-file route serves
// documents sandboxed, so the frame never shares the page's origin.
import { fileUrl } from '../../api';
import type { ViewerProps } from '../registry';

export default function PdfViewer({ descriptor }: ViewerProps<'pdf'>) {
  return <iframe className="viewer-pdf" title={descriptor.name} src={fileUrl(descriptor.path)} data-testid="viewer-pdf" />;
}
