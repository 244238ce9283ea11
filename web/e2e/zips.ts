// ZIP archives for the browser tests, written by Python's zipfile module.
import { execFileSync } from 'node:child_process';

/** Writes a ZIP archive of (name, text) entries as given, odd names and all. */
export function makeZip(path: string, entries: [string, string][]) {
  const script = 'import json, sys, zipfile\n'
    + 'with zipfile.ZipFile(sys.argv[1], "w") as z:\n'
    + '    for name, text in json.loads(sys.argv[2]):\n'
    + '        z.writestr(zipfile.ZipInfo(name, (2024, 3, 15, 12, 0, 0)), text.encode())\n';
  execFileSync('python3', ['-c', script, path, JSON.stringify(entries)]);
}
