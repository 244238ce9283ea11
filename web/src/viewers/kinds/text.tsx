// Files of no known kind: the first part of the file as text.
import type { ViewerProps } from '../registry';

export default function TextViewer({ descriptor }: ViewerProps<'text'>) {
  return <pre className="viewer-text">{descriptor.text}</pre>;
}
