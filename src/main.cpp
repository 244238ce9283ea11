#include "app/lib.h"

int main(int argc, char** argv) { return bm::run(argc, argv); }
