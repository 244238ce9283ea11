/*
 * Reads a model file whole into memory and has the SKP mesh built from its bytes, answering the
 * mesh as a raw reply or the first error's text.
 */
#include "models/models_skp.h"

#include "base/os_error.h"
#include "regfile/regular_file.h"
#include "skp/skp_format.h"
#include "skp/skp_mesh.h"

namespace bm {

Reply read_model_file(const std::string& path, std::string& bytes) {
  regfile::FileRead file = regfile::read_regular_file(path, formats::kMaxSkpFileBytes);
  // `bytes` is left untouched on failure.
  if (file.err != 0) return Reply::fail(os_error_text(file.err));
  bytes = std::move(file.bytes);
  return Reply::ok();
}

Reply skp_mesh(const std::string& path) {
  std::string bytes;
  if (Reply read = read_model_file(path, bytes); read.is_error()) return read;
  auto mesh = skp::build_skp_mesh(std::move(bytes));
  if (!mesh) return Reply::fail(mesh.error.text);
  return Reply::raw(std::move(*mesh));
}

}  // namespace bm
