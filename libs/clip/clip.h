#pragma once
// The CLIP STUDIO paint-file reader. Stand-alone: no project headers.
#include "clip/clip_blend.h"
#include "clip/clip_error.h"
#include "clip/clip_file.h"
#include "clip/clip_image.h"
#include "clip/clip_layers.h"
#include "clip/clip_preview.h"
#include "clip/clip_render.h"
#include "clip/clip_tiles.h"
