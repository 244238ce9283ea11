#pragma once
#include <string>
#include <string_view>

#include "base/module_setup.h"

namespace bm {

// Terminal sessions: term_open, term_write, term_resize, term_kill and the
// table of open terminals.
void register_term(ModuleSetup& setup);

// The shell a terminal runs: $SHELL, else the user's entry in the password
// database, else /bin/sh.
std::string user_shell();

// How many bytes at the front of `pending` (output read so far and not yet
// sent) can be sent as text now: all of them, unless the only flaw is a
// UTF-8 sequence cut off at the very end, which waits for the next read.
size_t sendable_output(std::string_view pending);

}  // namespace bm
