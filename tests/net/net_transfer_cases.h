#pragma once
// Upload and download jobs, the same on every protocol: nested folders,
// progress, moves, cancellation, and nothing partial left behind.
#include <gtest/gtest.h>

#include "net_harness.h"
#include "net_servers.h"

namespace bm::net::test {

// `server_dir` is the folder the connection's "\" shows, on the local disk.
struct TransferScene {
  Commands& commands;
  std::string id;
  std::string server_dir;
  std::string local;
  std::function<void()> after_upload = [] {};  // e.g. hand the files to the server's user
};

inline std::vector<bm::Json> progress_of(Commands& commands, const std::string& job) {
  std::vector<bm::Json> out;
  for (const auto& e : commands.app.events_named("fileop-progress")) {
    if (e.at("jobId") == job) out.push_back(e);
  }
  return out;
}

inline std::string bytes_of(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 31 % 251);
  return s;
}

inline bool holds_partial_file(const std::string& dir) {
  if (!fs::exists(dir)) return false;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().rfind(".bm-", 0) == 0) return true;
  }
  return false;
}

inline void upload_then_download_nested_folders(TransferScene& s) {
  write_file(s.local + "/src/pics/a.jpg", bytes_of(300'000, 'a'));
  write_file(s.local + "/src/pics/sub/b.txt", "bee");
  fs::create_directories(s.local + "/src/pics/old");
  s.commands.ok("net_mkdir", {{"connId", s.id}, {"path", "\\backup"}});
  s.after_upload();

  auto sent = s.commands.ok("net_upload", {{"jobId", "up"},
                                           {"connId", s.id},
                                           {"sources", {s.local + "/src/pics", s.local + "/src/missing"}},
                                           {"destDir", "\\backup"},
                                           {"mov", false}});
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(read_file(s.server_dir + "/backup/pics/a.jpg"), bytes_of(300'000, 'a'));
  EXPECT_EQ(read_file(s.server_dir + "/backup/pics/sub/b.txt"), "bee");
  EXPECT_TRUE(fs::is_directory(s.server_dir + "/backup/pics/old"));
  EXPECT_FALSE(holds_partial_file(s.server_dir));
  auto up = progress_of(s.commands, "up");
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up.front().at("op"), "copy");
  EXPECT_EQ(up.back().at("done"), 2);
  EXPECT_EQ(up.back().at("total"), 2);
  EXPECT_NE(up.front().at("current").get<std::string>().find("pics\\"), std::string::npos);
  s.after_upload();

  auto got = s.commands.ok("net_download", {{"jobId", "down"},
                                            {"connId", s.id},
                                            {"items", {{{"path", "\\backup\\pics"}, {"isDir", true}}}},
                                            {"destDir", s.local + "/down/new"},
                                            {"mov", false}});
  EXPECT_EQ(got, 2);
  EXPECT_EQ(read_file(s.local + "/down/new/pics/a.jpg"), bytes_of(300'000, 'a'));
  EXPECT_EQ(read_file(s.local + "/down/new/pics/sub/b.txt"), "bee");
  EXPECT_TRUE(fs::is_directory(s.local + "/down/new/pics/old"));
  auto down = progress_of(s.commands, "down");
  ASSERT_FALSE(down.empty());
  EXPECT_EQ(down.back().at("done"), 2);
  EXPECT_NE(down.front().at("current").get<std::string>().find("pics/"), std::string::npos);

  // A move: the remote tree goes once every file arrived.
  EXPECT_EQ(s.commands.ok("net_download", {{"jobId", "move"},
                                           {"connId", s.id},
                                           {"items", {{{"path", "\\backup\\pics"}, {"isDir", true}}}},
                                           {"destDir", s.local + "/moved"},
                                           {"mov", true}}),
            2);
  EXPECT_EQ(read_file(s.local + "/moved/pics/sub/b.txt"), "bee");
  EXPECT_FALSE(fs::exists(s.server_dir + "/backup/pics"));

  // An upload move sends and deletes the local files and their folders.
  EXPECT_EQ(s.commands.ok("net_upload", {{"jobId", "upmove"},
                                         {"connId", s.id},
                                         {"sources", {s.local + "/moved/pics"}},
                                         {"destDir", "\\backup"},
                                         {"mov", true}}),
            2);
  EXPECT_FALSE(fs::exists(s.local + "/moved/pics"));
  EXPECT_EQ(read_file(s.server_dir + "/backup/pics/a.jpg"), bytes_of(300'000, 'a'));
}

// An upload move follows a linked folder to send it, but deletes nothing it
// reached through the link: the link and what lies behind it stay.
inline void upload_move_keeps_what_links_lead_to(TransferScene& s) {
  write_file(s.local + "/elsewhere/kept.txt", "kept");
  write_file(s.local + "/job/own.txt", "own");
  fs::create_directory_symlink(s.local + "/elsewhere", s.local + "/job/linked");
  s.commands.ok("net_mkdir", {{"connId", s.id}, {"path", "\\linkdest"}});
  s.after_upload();
  EXPECT_EQ(s.commands.ok("net_upload", {{"jobId", "links"},
                                         {"connId", s.id},
                                         {"sources", {s.local + "/job"}},
                                         {"destDir", "\\linkdest"},
                                         {"mov", true}}),
            2);
  EXPECT_EQ(read_file(s.server_dir + "/linkdest/job/linked/kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(s.local + "/job/own.txt"));
  EXPECT_TRUE(fs::is_symlink(s.local + "/job/linked"));
  EXPECT_EQ(read_file(s.local + "/elsewhere/kept.txt"), "kept");
}

// Cancelled as the first file starts: the job stops inside it, no file and
// no temporary file stays, and a move deletes nothing.
inline void cancelled_download_leaves_nothing_partial(TransferScene& s) {
  for (int i = 1; i <= 3; ++i) write_file(s.server_dir + "/three/f" + std::to_string(i), bytes_of(200'000, 'a' + i));
  s.after_upload();
  auto registry = s.commands.app.states().get<JobRegistry>();
  s.commands.app.on_event = [&](const std::string& name, const bm::Json&) {
    if (name == "fileop-progress") registry->cancel("cancel-me");
  };
  std::string message = s.commands.error("net_download", {{"jobId", "cancel-me"},
                                                          {"connId", s.id},
                                                          {"items", {{{"path", "\\three"}, {"isDir", true}}}},
                                                          {"destDir", s.local + "/c"},
                                                          {"mov", true}});
  s.commands.app.on_event = nullptr;
  EXPECT_EQ(message, "취소되었습니다");
  EXPECT_TRUE(fs::is_empty(s.local + "/c/three"));
  EXPECT_EQ(std::distance(fs::directory_iterator(s.server_dir + "/three"), fs::directory_iterator()), 3);
}

// A destination folder missing on the server fails at the first file, with
// the upload's own text naming it; nothing is made on the server.
inline void upload_into_missing_folder_names_the_file(TransferScene& s) {
  write_file(s.local + "/one/a.txt", "a");
  const std::string error = s.commands.error("net_upload", {{"jobId", "nowhere"},
                                                            {"connId", s.id},
                                                            {"sources", {s.local + "/one/a.txt"}},
                                                            {"destDir", "\\absent"},
                                                            {"mov", false}});
  EXPECT_EQ(error.rfind("'a.txt' 업로드 실패: ", 0), 0u) << error;
  EXPECT_FALSE(fs::exists(s.server_dir + "/absent"));
  EXPECT_TRUE(fs::exists(s.local + "/one/a.txt"));
}

}  // namespace bm::net::test
