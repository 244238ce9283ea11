#pragma once
// `skp_mesh`: the whole file read, then the mesh reply built by libs/skp.
#include <string>

#include "base/reply.h"

namespace bm {

// The file's bytes (a regular file of bounded size only), or the system's error text.
Reply read_model_file(const std::string& path, std::string& bytes);

Reply skp_mesh(const std::string& path);

}  // namespace bm
