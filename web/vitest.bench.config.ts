import { defineConfig } from 'vitest/config';

// Speed measurements of the pages in Chromium against the real back end.
// They print figures and assert nothing about time.
export default defineConfig({
  test: {
    include: ['e2e/bench/**/*.bench.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 300_000,
    fileParallelism: false,
  },
});
