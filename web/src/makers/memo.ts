// Answers of the in-page thumbnail makers, remembered per tile key for the
// life of the page (cleared with the other thumbnail caches). A request for a
// key already being worked on joins that work; failures are remembered too.
import { registerCache } from '../caches/registry';

export class KeyedMemo<T> {
  private known = new Map<string, T>();
  private running = new Map<string, Promise<T>>();

  /** `limit`: at most this many answers kept, the oldest dropped first. */
  constructor(private readonly limit = Infinity) {
    registerCache(this);
  }

  clear(): void {
    this.known.clear();
  }

  has(key: string): boolean {
    return this.known.has(key);
  }

  peek(key: string): T | undefined {
    return this.known.get(key);
  }

  /**
   * The remembered answer, the running work, or new work. A failure answers
   * `failed` and is remembered like an answer; without `failed` it reaches
   * the caller and is not remembered.
   */
  get(key: string, work: () => Promise<T>, ...failed: [T] | []): Promise<T> {
    if (this.known.has(key)) return Promise.resolve(this.known.get(key) as T);
    const running = this.running.get(key);
    if (running) return running;
    const guarded = failed.length ? work().catch(() => failed[0] as T) : work();
    const request = guarded.then((answer) => {
      this.running.delete(key);
      this.remember(key, answer);
      return answer;
    }, (e: unknown) => {
      this.running.delete(key);
      throw e;
    });
    this.running.set(key, request);
    return request;
  }

  private remember(key: string, answer: T): void {
    this.known.delete(key);
    this.known.set(key, answer);
    while (this.known.size > this.limit) this.known.delete(this.known.keys().next().value as string);
  }
}

/** At most `count` pieces of work at once; the others wait their turn, first come first served. */
export class Slots {
  private free: number;
  private waiting: (() => void)[] = [];

  constructor(count: number) {
    this.free = count;
  }

  async run<T>(work: () => Promise<T>): Promise<T> {
    if (this.free > 0) this.free--;
    else await new Promise<void>((go) => this.waiting.push(go));
    try {
      return await work();
    } finally {
      const next = this.waiting.shift();
      if (next) next();
      else this.free++;
    }
  }
}

export const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
