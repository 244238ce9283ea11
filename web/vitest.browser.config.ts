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
    // One more attempt when a busy machine makes a test miss its window;
    // every test that needed it is named at the end of the run, so a retry
    // never hides a race.
    retry: 1,
    reporters: ['default', './e2e/retriedReporter.ts'],
  },
});
