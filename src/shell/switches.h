#pragma once
// The shell's own command-line switches. Header-only, so that the launch
// arguments can be read without linking the desktop shell.

namespace bm {

// The switch that starts the loopback host instead of a window.
inline constexpr const char* kLoopbackSwitch = "--loopback-host";

}  // namespace bm
