#pragma once
// The total size of the regular files below a folder.
#include <cstdint>
#include <string>

namespace bm::fsops {

// Links (whatever they point to) and other special entries count nothing;
// folders that cannot be read count 0, so there is no error. A starting
// path that is a link to a folder is followed, links inside never are.
uint64_t dir_size(const std::string& path);

}  // namespace bm::fsops
