// Placeholder entry until the desktop shell is built.
#include <cstdio>

#include "app/lib.h"

namespace bm {

int run(int, char**) {
  std::fprintf(stderr, "brindlemoss: the desktop shell is not built yet\n");
  return 1;
}

}  // namespace bm
