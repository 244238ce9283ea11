// Uploads, downloads and deletes of whole selections through a WFX plug-in.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

const std::string kPlugin = test_plugin("testfs.wfx64");

// Every file below `dir`, as relative paths.
std::vector<std::string> files_below(const fs::path& dir) {
  // Folders get a trailing slash to tell them from files. The result is sorted because the
  // iterator gives no fixed order.
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    out.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WfxTransfer, UploadMakesFoldersFirstThenPlacesFiles) {
  PluginHost host;
  host.script({});
  fs::create_directories(host.root() / "srv");
  fs::path local = host.dir() / "local";
  fs::create_directories(local / "a" / "b");
  write_file(local / "a" / "b" / "c.txt", "ccc");
  write_file(local / "top.txt", "t");
  auto reply = host.call("wfx_upload", {{"jobId", "up"},
                                        {"pluginPath", kPlugin},
                                        {"sources", {(local / "a").string(), (local / "top.txt").string()}},
                                        {"destDir", "\\srv\\"},
                                        {"mov", false}});
  // Only files count towards the result: c.txt and top.txt make 2, and the folders a and b add
  // nothing.
  ASSERT_EQ(outcome(reply), "ok: 2");
  EXPECT_EQ(read_file(host.root() / "srv" / "a" / "b" / "c.txt"), "ccc");
  EXPECT_EQ(read_file(host.root() / "srv" / "top.txt"), "t");
  auto made = host.recorded("FsMkDir");
  // A parent has to exist before its child, so the order of the two calls is checked as well. The
  // destination itself is not created.
  EXPECT_EQ(made, (std::vector<std::string>{"FsMkDir \\srv\\a thread=wfx", "FsMkDir \\srv\\a\\b thread=wfx"}));
  // The status calls enclose the upload as a whole: one pair for the selection, not one for each
  // file.
  EXPECT_EQ(host.recorded("FsStatusInfo \\srv\\ 0 5").size(), 1u);
  EXPECT_EQ(host.recorded("FsStatusInfo \\srv\\ 1 5").size(), 1u);
  auto progress = host.app().events_named("fileop-progress");
  ASSERT_FALSE(progress.empty());
  // The total is known before the first file goes out, and the first event comes before anything
  // is done. The current name starts at the selected item and uses backslashes, although the local
  // path has slashes.
  EXPECT_EQ(progress.front().dump(), R"({"jobId":"up","op":"copy","current":"a\\b\\c.txt","done":0,"total":2})");
  EXPECT_EQ(progress.back()["done"], 2);
  EXPECT_TRUE(fs::exists(local / "top.txt"));

  // A move removes the local sources once placed.
  reply = host.call("wfx_upload", {{"jobId", "up2"},
                                   {"pluginPath", kPlugin},
                                   {"sources", {(local / "a").string()}},
                                   {"destDir", "\\srv"},
                                   {"mov", true}});
  // The remote folders and c.txt are still there from the first upload, and the plug-in refuses to
  // create a folder that exists; the upload must succeed all the same. The destination has no
  // trailing backslash this time. The emptied local folders go along with the file.
  EXPECT_EQ(outcome(reply), "ok: 1");
  EXPECT_FALSE(fs::exists(local / "a"));
}

TEST(WfxTransfer, UploadIntoAMissingFolderNamesTheFileAndThePlugInsReason) {
  PluginHost host;
  host.script({});
  fs::path local = host.dir() / "local";
  fs::create_directories(local);
  write_file(local / "top.txt", "t");
  auto reply = host.call("wfx_upload", {{"jobId", "up"},
                                        {"pluginPath", kPlugin},
                                        {"sources", {(local / "top.txt").string()}},
                                        {"destDir", "\\nowhere\\"},
                                        {"mov", true}});
  // rfind with position 0 tests for a prefix. The text after it is the plug-in's reason and is
  // left open here.
  EXPECT_EQ(outcome(reply).rfind("'top.txt' 업로드 실패: ", 0), 0u) << outcome(reply);
  // The upload asked for a move, but a source that was not placed must stay.
  EXPECT_TRUE(fs::exists(local / "top.txt"));
}

TEST(WfxTransfer, DownloadLeavesOutNamesThatWouldLeaveTheFolder) {
  PluginHost host;
  // These three records are listed next to the real folder b. The first name climbs two levels
  // with backslashes, the second holds a slash, which separates folders on the local side, and the
  // third is the parent itself.
  host.script({"entry \\srv\\a 20 0 3 0 0 " + hex(units(u"..\\..\\x")), "entry \\srv\\a 20 0 3 0 0 " + hex(units(u"sl/ash")),
               "entry \\srv\\a 20 0 3 0 0 " + hex(units(u".."))});
  fs::create_directories(host.root() / "srv" / "a" / "b");
  write_file(host.root() / "srv" / "a" / "b" / "c.txt", "ccc");
  fs::path dest = host.dir() / "dest" / "inner";
  fs::create_directories(dest);
  auto reply = host.call("wfx_download", {{"jobId", "down"},
                                          {"pluginPath", kPlugin},
                                          {"items", {{{"path", "\\srv\\a"}, {"isDir", true}}}},
                                          {"destDir", dest.string()},
                                          {"mov", false}});
  ASSERT_EQ(outcome(reply), "ok: 1");
  // The listing starts one level above the destination. From inner/a the name "..\..\x" would end
  // up as x beside inner, so it would show here.
  EXPECT_EQ(files_below(host.dir() / "dest"), (std::vector<std::string>{"inner/", "inner/a/", "inner/a/b/",
                                                                         "inner/a/b/c.txt"}));
  EXPECT_EQ(read_file(dest / "a" / "b" / "c.txt"), "ccc");
  // The left-out names are never asked of the plug-in; only c.txt is fetched.
  EXPECT_EQ(host.recorded("FsGetFile").size(), 1u);
  EXPECT_EQ(host.recorded("FsStatusInfo \\ 1 3").size(), 1u);
  auto progress = host.app().events_named("fileop-progress");
  ASSERT_FALSE(progress.empty());
  // The total is 1, so the names left out are not counted as work either.
  EXPECT_EQ(progress.back().dump(), R"({"jobId":"down","op":"copy","current":"a\\b\\c.txt","done":1,"total":1})");
}

TEST(WfxTransfer, DownloadMoveDeletesTheRemoteFileAfterPlacingIt) {
  PluginHost host;
  host.script({});
  write_file(host.root() / "f.txt", "f");
  fs::path dest = host.dir() / "dest";
  fs::create_directories(dest);
  auto reply = host.call("wfx_download", {{"jobId", "mv"},
                                          {"pluginPath", kPlugin},
                                          {"items", {{{"path", "\\f.txt"}, {"isDir", false}}}},
                                          {"destDir", dest.string()},
                                          {"mov", true}});
  ASSERT_EQ(outcome(reply), "ok: 1");
  // The content is checked together with the missing remote file: a move may delete the remote
  // copy only when the local one is complete.
  EXPECT_EQ(read_file(dest / "f.txt"), "f");
  EXPECT_FALSE(fs::exists(host.root() / "f.txt"));
}

TEST(WfxTransfer, DownloadMakesATypedFolderThatIsNotThereYet) {
  PluginHost host;
  host.script({});
  write_file(host.root() / "f.txt", "f");
  // Neither "new" nor "deeper" exists, so the download has to create both levels.
  fs::path dest = host.dir() / "new" / "deeper";
  auto reply = host.call("wfx_download", {{"jobId", "new"},
                                          {"pluginPath", kPlugin},
                                          {"items", {{{"path", "\\f.txt"}, {"isDir", false}}}},
                                          {"destDir", dest.string()},
                                          {"mov", false}});
  ASSERT_EQ(outcome(reply), "ok: 1");
  EXPECT_EQ(read_file(dest / "f.txt"), "f");
}

TEST(WfxTransfer, CancelledMidFileLeavesNoPartialFile) {
  PluginHost host;
  host.script({"slow get"});
  write_file(host.root() / "big.bin", std::string(4096, 'x'));
  fs::path dest = host.dir() / "dest";
  fs::create_directories(dest);
  // Started without waiting for the answer, so that this thread can cancel the job while the
  // plug-in is still copying.
  auto download = host.start("wfx_download", {{"jobId", "slow"},
                                              {"pluginPath", kPlugin},
                                              {"items", {{{"path", "\\big.bin"}, {"isDir", false}}}},
                                              {"destDir", dest.string()},
                                              {"mov", false}});
  // Cancelling only after the plug-in has reported progress makes sure that the file is under way.
  // An earlier cancel could end the job before it started and would not test the clean-up.
  ASSERT_TRUE(host.wait_recorded("getfile-progress"));
  host.app().states().get<JobRegistry>()->cancel("slow");
  std::string answer = outcome(download.get());
  EXPECT_NE(answer.find("취소"), std::string::npos) << answer;
  // The folder must be entirely empty, so a temporary file under another name would fail the test
  // too.
  EXPECT_TRUE(fs::is_empty(dest));
  EXPECT_FALSE(host.app().states().get<JobRegistry>()->contains("slow"));
  // The next transfer is not cancelled by the old flag.
  host.script({});
  // The same job id is used on purpose: a cancel flag left under "slow" would stop this download
  // as well. The empty script takes away the slowness, so the file can finish.
  auto again = host.call("wfx_download", {{"jobId", "slow"},
                                          {"pluginPath", kPlugin},
                                          {"items", {{{"path", "\\big.bin"}, {"isDir", false}}}},
                                          {"destDir", dest.string()},
                                          {"mov", false}});
  EXPECT_EQ(outcome(again), "ok: 1");
}

TEST(WfxTransfer, DeleteCountsFilesAndSelectedItems) {
  PluginHost host;
  host.script({});
  fs::create_directories(host.root() / "srv" / "a" / "s");
  write_file(host.root() / "srv" / "a" / "f1", "1");
  write_file(host.root() / "srv" / "a" / "f2", "2");
  write_file(host.root() / "srv" / "a" / "s" / "f3", "3");
  write_file(host.root() / "srv" / "lone", "x");
  auto reply = host.call("wfx_delete", {{"pluginPath", kPlugin},
                                        {"items", {{{"path", "\\srv\\a"}, {"isDir", true}},
                                                   {{"path", "\\srv\\lone"}, {"isDir", false}}}}});
  // Four files and two folders go, but the count is 5: f1, f2, f3, the selected folder a and the
  // selected file lone. The inner folder s is removed without being counted.
  EXPECT_EQ(outcome(reply), "ok: 5");
  EXPECT_TRUE(fs::is_empty(host.root() / "srv"));
  auto removed = host.recorded("FsRemoveDir");
  ASSERT_EQ(removed.size(), 2u);
  // The inner folder goes first, because a folder has to be empty before it can be removed.
  EXPECT_EQ(removed[0], "FsRemoveDir \\srv\\a\\s thread=wfx");
  // Items may also come as pairs of path and folder flag. The arrays are spelled out because
  // nested braces that start with a string would be read as an object. A failed delete names the
  // full remote path.
  EXPECT_EQ(host.text("wfx_delete", {{"pluginPath", kPlugin}, {"items", bm::Json::array({bm::Json::array({"\\srv\\none", false})})}}),
            "'\\srv\\none' 삭제 실패");
}

}  // namespace
}  // namespace bm::test
