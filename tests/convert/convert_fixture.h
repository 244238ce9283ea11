#pragma once
// What the conversion tests share: a temporary folder under the test home,
// a data folder of its own (the managed ffmpeg and the Trash live there),
// generated pictures and small stand-in programs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "base/arg_reader.h"
#include "base/jobs.h"
#include "base/run_program.h"
#include "convert/convert.h"
#include "convert/convert_tools.h"
#include "imaging/image.h"
#include "support/body_caller.h"
#include "support/fake_app.h"

namespace bm::test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    const char* home = std::getenv("HOME");
    std::string tmpl = std::string(home ? home : "/tmp") + "/convert-XXXXXX";
    root_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string read(const std::string& name) const { return read_file(path(name)); }
  bool exists(const std::string& name) const {
    struct stat st;
    return ::lstat(path(name).c_str(), &st) == 0;
  }
  // Names in the folder, sorted, hidden ones included.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(root_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string read_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string root_;
};

// PATH for the life of the guard: the tests choose which programs the
// search path offers.
class ScopedSearchPath {
 public:
  explicit ScopedSearchPath(const std::string& path) {
    const char* old = std::getenv("PATH");
    old_ = old ? old : "";
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedSearchPath() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// A data folder of the test's own, so the managed ffmpeg and the Trash of
// tests running side by side never meet; the user's ffmpeg path cleared.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop library reads the data folder (the Trash's) once per
    // process: every test of the process uses the same one, emptied first.
    std::error_code ignored;
    fs::remove_all(data_folder(), ignored);
    fs::create_directories(data_folder());
    ::setenv("XDG_DATA_HOME", data_folder().c_str(), 1);
    set_user_ffmpeg_path("");
  }
  void TearDown() override { set_user_ffmpeg_path(""); }

  // The search path offers only what a test puts into `folder`.
  void use_search_path(const std::string& folder) {
    std::filesystem::create_directories(folder);
    search_path_ = std::make_unique<ScopedSearchPath>(folder);
  }

  std::string trash_file(const std::string& name) const { return data_folder() + "/Trash/files/" + name; }

  static const std::string& data_folder() {
    static const TempDir process_data;
    static const std::string folder = process_data.path("data");
    return folder;
  }
  TempDir dir_;
  std::unique_ptr<ScopedSearchPath> search_path_;
};

// The module's bodies called as the dispatcher calls them (arguments checked
// against the table first), with a job registry and recorded events.
class ConvertCaller {
 public:
  ConvertCaller() { bodies_.app().states().manage(std::make_shared<JobRegistry>()); }
  Reply call(const std::string& name, const Json& payload = Json::object()) { return bodies_.call(name, payload); }
  void cancel(const std::string& job) { bodies_.app().states().get<JobRegistry>()->cancel(job); }
  std::vector<Json> progress() { return bodies_.app().events_named("fileop-progress"); }

 private:
  BodyCaller bodies_{register_convert};
};

// A program for the tests: a shell script, mode 0755.
inline std::string write_script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string p = dir.write(name, "#!/bin/sh\n" + body);
  ::chmod(p.c_str(), 0755);
  return p;
}

// A picture whose pixels come from `pixel(x, y, channel)`.
inline imaging::Image make_image(uint32_t w, uint32_t h, imaging::PixelFormat format,
                                 const std::function<uint32_t(uint32_t, uint32_t, int)>& pixel) {
  imaging::Image image = imaging::blank_image(w, h, format);
  const int channels = imaging::channel_count(format);
  const bool wide = imaging::sample_bytes(format) == 2;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = image.row(y);
    for (uint32_t x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t v = pixel(x, y, c);
        const size_t at = (size_t(x) * channels + c);
        if (wide) {
          const uint16_t s = uint16_t(v);
          std::memcpy(row + 2 * at, &s, 2);
        } else {
          row[at] = uint8_t(v);
        }
      }
    }
  }
  return image;
}

// A gradient with some structure, in any format.
inline imaging::Image gradient(uint32_t w, uint32_t h, imaging::PixelFormat format) {
  const uint32_t top = imaging::sample_bytes(format) == 2 ? 65535 : 255;
  return make_image(w, h, format, [&](uint32_t x, uint32_t y, int c) {
    if (c == 3 || (c == 1 && imaging::channel_count(format) == 2)) return top;  // opaque
    return uint32_t((uint64_t(x * 7 + y * 3 + uint32_t(c) * 50) * top / (w * 7 + h * 3 + 150)) % (top + 1));
  });
}

inline bool have_ffmpeg() {
  return probe_tool_version("ffmpeg").has_value() && probe_tool_version("ffprobe").has_value();
}

// Debian's ffmpeg writing `path` from the given inputs and codecs.
inline void make_clip(const std::string& path, const std::vector<std::string>& inputs_and_codecs) {
  std::vector<std::string> args{"-y", "-nostdin", "-loglevel", "error"};
  args.insert(args.end(), inputs_and_codecs.begin(), inputs_and_codecs.end());
  args.push_back(path);
  auto run = run_program("ffmpeg", args);
  ASSERT_TRUE(run.ok() && run.value().succeeded()) << (run.ok() ? run.value().err : run.message());
}

// ffprobe's streams and format of a file, as JSON (empty when it fails).
inline Json probe(const std::string& path) {
  auto run = run_program("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
  if (!run.ok() || !run.value().succeeded()) return Json::object();
  return Json::parse(run.value().out, nullptr, false);
}

}  // namespace bm::test
