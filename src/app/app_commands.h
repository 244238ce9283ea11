#pragma once
// Commands the application shell answers itself: cancel_job, cli_args and
// the small desktop commands (unwatch, open_terminal, make_list_file, the
// clipboard image commands, drag_icon, win_transparency_enabled).
#include <filesystem>
#include <string>
#include <vector>

#include "app/command.h"

namespace bm {

void register_app_commands(BodyTable& table);

// Starts `program` with `args` in the folder `dir`, standard streams
// inherited, every other descriptor closed, not waited for. Answers the
// system error text, or an empty string.
std::string spawn_detached(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& dir);

}  // namespace bm
