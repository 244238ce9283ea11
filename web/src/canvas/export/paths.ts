// Default places of exported files: beside the board, named after its folder.

/** The folder's last component without characters file systems refuse, or "canvas". */
export function exportFolderName(dir: string): string {
  const trimmed = dir.replace(/[\\/]+$/, '');
  const last = trimmed.slice(Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\')) + 1);
  const clean = last.replace(/[\\/:*?"<>|]/g, '');
  return clean === '' ? 'canvas' : clean;
}

/** `name` inside `dir`, with the separator the folder path uses. */
export function exportPath(dir: string, name: string): string {
  const sep = dir.includes('/') && !dir.includes('\\') ? '/' : '\\';
  return dir.endsWith(sep) ? `${dir}${name}` : `${dir}${sep}${name}`;
}
