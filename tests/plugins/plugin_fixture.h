#pragma once
// The plug-in commands through the real dispatcher, against the test
// plug-ins built from fixtures/, with a data folder and a script of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch_support.h"
#include "app/dispatcher.h"
#include "app/temp_env.h"
#include "base/jobs.h"
#include "plugins/plugin_registry.h"
#include "plugins/plugins.h"

namespace bm::test {

namespace fs = std::filesystem;

// Bytes as the script's hexadecimal text.
inline std::string hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

// UTF-16 little-endian units as the bytes of a wide name field.
inline std::string units(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

inline std::string test_plugin(const std::string& file_name) { return std::string(BM_TEST_PLUGIN_DIR) + "/" + file_name; }

// An application whose pages can be made to go away.
class PageApp : public FakeApp {
 public:
  uint64_t pages_gone() override { return gone_.load(); }
  void page_goes_away() { ++gone_; }

 private:
  std::atomic<uint64_t> gone_{0};
};

class PluginHost {
 public:
  PluginHost()
      : data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
        script_env_("BM_TEST_PLUGIN_SCRIPT", script_path().string()) {
    fs::create_directories(dir_.path() / "data");
    fs::create_directories(root());
    app_.states().manage(std::make_shared<JobRegistry>());
    auto registry = std::make_shared<PluginRegistry>();
    registry->plugins = load_plugin_registry(plugins_json_path());
    app_.states().manage(registry);
    register_plugins(dispatcher_);
  }

  const fs::path& dir() const { return dir_.path(); }
  fs::path root() const { return dir_.path() / "root"; }
  fs::path script_path() const { return dir_.path() / "script.txt"; }
  fs::path record_path() const { return dir_.path() / "record.txt"; }
  PageApp& app() { return app_; }

  // The script every test plug-in reads: the root folder and the record
  // file first, then `lines`.
  void script(const std::vector<std::string>& lines, const fs::path& file = {}) {
    std::ofstream out(file.empty() ? script_path() : file);
    out << "root " << root().string() << "\nrecord " << record_path().string() << "\n";
    for (const auto& line : lines) out << line << "\n";
  }
  // A copy of a test plug-in under another path: a library of its own.
  std::string copy_plugin(const std::string& file_name, const std::string& as) {
    fs::path target = dir_.path() / as;
    fs::copy_file(test_plugin(file_name), target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record_path());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Recorded lines that start with `prefix`.
  std::vector<std::string> recorded(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (auto& line : recorded()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // Waits until a recorded line starts with `prefix`.
  bool wait_recorded(const std::string& prefix, int seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (!recorded(prefix).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  Reply call(const std::string& name, bm::Json args = bm::Json::object()) {
    return test::call(dispatcher_, app_, name, std::move(args));
  }
  // Starts a command; its reply arrives in the future.
  std::future<Reply> start(const std::string& name, bm::Json args) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto reply = promise->get_future();
    dispatcher_.dispatch(app_, Invocation{"main", name, std::move(args),
                                          [promise](Reply r) { promise->set_value(std::move(r)); }});
    return reply;
  }
  // Success as "ok: <json>", failure as its text.
  std::string text(const std::string& name, bm::Json args = bm::Json::object()) {
    return outcome(call(name, std::move(args)));
  }

 private:
  TempDir dir_;
  ScopedEnv data_;
  ScopedEnv script_env_;
  PageApp app_;
  Dispatcher dispatcher_;
};

}  // namespace bm::test
