#pragma once
// The WFX commands: each hands its plug-in work to the wfx thread as one job
// and waits (on the blocking pool) for the job's answer.
#include "base/module_setup.h"

namespace bm::plugins {

void register_wfx_commands(ModuleSetup& setup);

Reply wfx_creds_delete(const std::string& target);

}  // namespace bm::plugins
