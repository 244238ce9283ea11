import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The command types are made from the back end's tables before any test runs.
execFileSync(process.execPath, ['scripts/commandTypes.mjs'], { cwd: fileURLToPath(new URL('.', import.meta.url)), stdio: 'inherit' });

// Browser tests: Chromium driven by playwright-core against the real back end
// through its loopback host (see e2e/harness.ts).
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // A test that drives a 30,000-row folder can miss its window on a machine
    // busy with other builds; a second attempt tells that apart from a fault.
    retry: 2,
  },
});
