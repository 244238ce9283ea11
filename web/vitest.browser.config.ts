import { defineConfig } from 'vitest/config';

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
