/*
 * Carries extended attributes from one open file to another by listing the names on the first and
 * setting each readable value on the second.
 */
#include "base/xattrs.h"

#include <sys/xattr.h>

#include <string>
#include <vector>

namespace bm {

void copy_extended_attributes(int in, int out) {
  ssize_t len = ::flistxattr(in, nullptr, 0);
  if (len <= 0) return;
  std::vector<char> names(static_cast<size_t>(len));
  len = ::flistxattr(in, names.data(), names.size());
  std::vector<char> value;
  for (ssize_t i = 0; i < len;) {
    // The list holds names back to back, each ended by a NUL, so the step is the length plus one.
    const char* name = names.data() + i;
    i += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
    ssize_t vlen = ::fgetxattr(in, name, nullptr, 0);
    if (vlen < 0) continue;
    value.resize(static_cast<size_t>(vlen));
    vlen = ::fgetxattr(in, name, value.data(), value.size());
    if (vlen >= 0) ::fsetxattr(out, name, value.data(), static_cast<size_t>(vlen), 0);
  }
}

}  // namespace bm
