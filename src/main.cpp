#include <malloc.h>

#include "startup/startup.h"

int main(int argc, char** argv) {
  // glibc gives allocating threads arenas of their own and keeps what they
  // free there: after large requests on many threads the peak would stay for
  // good. Before any thread starts, bound the arenas to a few.
  mallopt(M_ARENA_MAX, 2);
  return bm::run(argc, argv);
}
