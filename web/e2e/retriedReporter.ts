// Lists every browser test that needed its retry at the end of the run: a
// retry keeps a busy machine from failing the run, and must never hide a
// race, so each one is named in the summary (and in the file given by
// BM_RETRIED_FILE, for scripts that count them).
import { appendFileSync } from 'node:fs';
import { relative } from 'node:path';
import type { Reporter, TestModule } from 'vitest/node';

export default class RetriedReporter implements Reporter {
  onTestRunEnd(modules: ReadonlyArray<TestModule>): void {
    const lines: string[] = [];
    for (const module of modules) {
      for (const test of module.children.allTests()) {
        const retries = test.diagnostic()?.retryCount ?? 0;
        if (retries === 0) continue;
        const outcome = test.result().state === 'passed' ? 'passed on retry' : 'failed on retry';
        lines.push(`  ${relative(process.cwd(), module.moduleId)} > ${test.fullName}: ${outcome}`);
      }
    }
    const summary = lines.length === 0 ? 'Retried tests: none' : `Retried tests (${lines.length}):\n${lines.join('\n')}`;
    process.stdout.write(`\n${summary}\n`);
    if (process.env.BM_RETRIED_FILE) appendFileSync(process.env.BM_RETRIED_FILE, lines.map((l) => `${l.trim()}\n`).join(''));
  }
}
