#pragma once
// Extended attributes carried from one file or folder to its replacement or
// copy: the comments and tags of a file live in one of them.

namespace bm {

// Copies every extended attribute of the open file `in` to the open file
// `out`; attributes the target refuses are left out.
void copy_extended_attributes(int in, int out);

}  // namespace bm
