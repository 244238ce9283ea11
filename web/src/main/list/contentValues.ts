// Values of plug-in content columns, fetched only for rendered rows, one call
// per column for all paths not yet known or asked for, kept for the page.
import type { CustomColumn } from '../../settings/columns';

export type FetchValues = (pluginPath: string, fieldIndex: number, unitIndex: number, files: string[]) => Promise<unknown>;

export interface ContentColumn {
  id: string;
  pluginPath: string;
  fieldIndex: number;
  unitIndex: number;
}

export function asContentColumn(col: CustomColumn): ContentColumn | null {
  const { id, pluginPath, fieldIndex, unitIndex } = col as CustomColumn & Partial<ContentColumn>;
  if (typeof pluginPath !== 'string' || typeof fieldIndex !== 'number') return null;
  return { id, pluginPath, fieldIndex, unitIndex: typeof unitIndex === 'number' ? unitIndex : 0 };
}

/** Identity of the set of columns in use; a change clears the cache. */
export function columnsSignature(columns: ContentColumn[]): string {
  return JSON.stringify(columns.map((c) => [c.id, c.fieldIndex, c.unitIndex, c.pluginPath]));
}

export class ContentValueCache {
  private values = new Map<string, string>();
  private inFlight = new Set<string>();
  private signature = '';

  constructor(private readonly fetchValues: FetchValues, private readonly changed: () => void) {}

  private key(col: ContentColumn, path: string): string {
    return `${col.id} ${path}`;
  }

  get(col: ContentColumn, path: string): string | undefined {
    return this.values.get(this.key(col, path));
  }

  setColumns(columns: ContentColumn[]): void {
    const sig = columnsSignature(columns);
    if (sig === this.signature) return;
    this.signature = sig;
    this.values.clear();
    this.inFlight.clear();
  }

  /** Asks for the values of `paths` that are neither known nor already asked for. */
  request(columns: ContentColumn[], paths: string[]): void {
    for (const col of columns) {
      const wanted = paths.filter((p) => {
        const k = this.key(col, p);
        return !this.values.has(k) && !this.inFlight.has(k);
      });
      if (wanted.length === 0) continue;
      const keys = wanted.map((p) => this.key(col, p));
      keys.forEach((k) => this.inFlight.add(k));
      const signature = this.signature;
      this.fetchValues(col.pluginPath, col.fieldIndex, col.unitIndex, wanted)
        .then(
          (answer) => (Array.isArray(answer) ? answer : []).map((v) => (v == null ? '' : String(v))),
          () => [] as string[],
        )
        .then((texts) => {
          keys.forEach((k) => this.inFlight.delete(k));
          if (signature !== this.signature) return;
          keys.forEach((k, i) => this.values.set(k, texts[i] ?? ''));
          this.changed();
        });
    }
  }
}
