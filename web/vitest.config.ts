import { defineConfig } from 'vitest/config';

// Unit tests of the page logic, beside the code (*.test.ts / *.test.tsx).
export default defineConfig({
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    passWithNoTests: true,
  },
});
