#pragma once
// Small text helpers shared by the version-control code.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_case.h"
#include "base/utf8.h"

namespace bm::vcs {

// Every '\' turned to '/', then trailing '/' removed.
std::string normalise_slashes(std::string_view path);

}  // namespace bm::vcs
