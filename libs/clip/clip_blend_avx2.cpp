// The blend loops built for AVX2 (see clip_blend.cpp for the choice).
#define CLIP_BLEND_ISA avx2
#include "clip/clip_blend_runs.inc"
