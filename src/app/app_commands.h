#pragma once
// Helpers of the commands the application shell answers itself.
#include "base/spawn.h"
