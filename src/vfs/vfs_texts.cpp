/*
 * Replaces placeholders in one pass, so braces inside a value are not expanded. "{1}" does not
 * advance the "{}" order, and a placeholder without a value stays as text.
 */
#include "vfs/vfs_texts.h"

namespace bm::vfs {

std::string fill(const std::string& text, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "{}") == 0 && value != values.end()) {
      out.append(*value++);
      ++i;
    } else if (i + 2 < text.size() && text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}' &&
               static_cast<size_t>(text[i + 1] - '0') < values.size()) {
      out.append(values.begin()[text[i + 1] - '0']);
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace bm::vfs
