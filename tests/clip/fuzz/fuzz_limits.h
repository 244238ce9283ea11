#pragma once
// Limits for fuzzing: small enough that an input which gets past a check
// still cannot allocate much, so the fuzzer's allocation limit finds leaks
// of size checks rather than big legitimate buffers; and little enough work
// per render that every input is done in moments.
#include "clip/clip_file.h"

inline clip::ClipLimits fuzz_limits() {
  clip::ClipLimits limits;
  limits.max_side = 4096;
  limits.max_pixels = 1u << 20;
  limits.render_budget = 64u << 20;
  limits.render_work = 1u << 24;
  limits.sql_steps = 2'000'000;
  return limits;
}
