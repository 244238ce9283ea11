// Every unit test file: what a test rendered is unmounted after it, so no
// component of a finished test hears a notice (a cache's, a timer's) once
// its page is gone.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(cleanup);
