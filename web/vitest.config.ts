import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The command types are made from the back end's tables before any test runs.
execFileSync(process.execPath, ['scripts/commandTypes.mjs'], { cwd: fileURLToPath(new URL('.', import.meta.url)), stdio: 'inherit' });

// Unit tests of the page logic, beside the code (*.test.ts / *.test.tsx).
export default defineConfig({
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    setupFiles: ['vitest.setup.ts'],
    passWithNoTests: true,
  },
});
