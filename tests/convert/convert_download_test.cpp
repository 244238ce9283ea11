// The ffmpeg download against a stand-in server on 127.0.0.1, with archives
// the tests build themselves.
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <thread>

#include "convert/convert_fixture.h"
#include "support/stand_in_server.h"

namespace bm {
namespace {

const char* kPath = "/ffmpeg/builds/ffmpeg-release-essentials.zip";

// A ZIP archive of (name, content) entries, built in memory.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close drops the archive's reference to the source. This extra reference keeps the finished
  // bytes readable afterwards, and zip_source_free below releases it.
  zip_source_keep(memory);
  zip_t* zip = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    // The last argument of zip_source_buffer makes libzip release the copy with free(), so it has
    // to come from malloc. The extra byte avoids malloc(0), which may return null, for an empty
    // entry.
    char* copy = static_cast<char*>(std::malloc(content.size() + 1));
    std::memcpy(copy, content.data(), content.size());
    zip_source_t* data = zip_source_buffer(zip, copy, content.size(), 1);
    zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  }
  // libzip writes the archive only on close, so the source is read back after this line.
  zip_close(zip);
  std::string bytes;
  zip_source_open(memory);
  char buffer[4096];
  for (zip_int64_t n; (n = zip_source_read(memory, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  zip_source_close(memory);
  zip_source_free(memory);
  return bytes;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // SHA-256 gives 32 bytes, so the result is 64 lower-case hex digits.
  EVP_Digest(bytes.data(), bytes.size(), sum, &length, EVP_sha256(), nullptr);
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    // Two hex digits and the terminating zero that snprintf writes.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", sum[i]);
    out += two;
  }
  return out;
}

// A stand-in program that says its version, and leaves a mark when it runs.
std::string program(const std::string& version, const std::string& mark) {
  // The mark gets a line on each run, whatever the arguments, so its absence proves the program
  // was not started. The version line is printed only for -version; other arguments end with a
  // failing exit status.
  return "#!/bin/sh\necho run >> '" + mark + "'\n[ \"$1\" = -version ] && echo 'ffmpeg version " + version + "'\n";
}

class FfmpegDownload : public test::ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    // An empty search path hides any ffmpeg installed on the machine, so whatever is found must be
    // the managed copy.
    use_search_path(dir_.path("empty"));
    ::setenv("BM_FFMPEG_DOWNLOAD_BASE", server.base().c_str(), 1);
    mark_ = dir_.path("ran");
  }
  // The environment belongs to the whole process, so both variables are cleared before other tests
  // run.
  void TearDown() override {
    ::unsetenv("BM_FFMPEG_DOWNLOAD_BASE");
    ::unsetenv("BM_FFMPEG_SHA256");
    ConvertTest::TearDown();
  }
  // The digest is given apart from the archive, so a test can pair an archive with a digest that
  // does not match it.
  void serve(const std::string& archive, const std::string& digest) {
    server.answer(kPath, 200, archive, "application/zip");
    ::setenv("BM_FFMPEG_SHA256", digest.c_str(), 1);
  }
  Reply download() { return caller.call("ffmpeg_download", {{"jobId", "dl"}}); }
  // An empty name gives the managed folder itself.
  std::string managed(const std::string& name = "") const { return (managed_ffmpeg_dir() / name).string(); }
  // A working managed copy from before, which a failed download must keep.
  void install_old_copy() {
    std::filesystem::create_directories(managed());
    std::ofstream(managed("ffmpeg")) << program("1.0-old", dir_.path("old-ran"));
    ::chmod(managed("ffmpeg").c_str(), 0755);
  }
  bool ran() const { return std::filesystem::exists(mark_); }
  // Only the managed folder is left in the data folder.
  std::vector<std::string> data_names() const {
    std::vector<std::string> out;
    // The iterator throws if the folder does not exist, so the data folder must be there even
    // after a failed download. Leftover archives or unpacking folders would show up in this list.
    for (auto& e : std::filesystem::directory_iterator(managed_ffmpeg_dir().parent_path())) {
      out.push_back(e.path().filename().string());
    }
    return out;
  }

  test::StandInServer server;
  test::ConvertCaller caller;
  std::string mark_;
};

TEST_F(FfmpegDownload, MatchingDigestInstallsTheManagedCopy) {
  // The programs sit in a subfolder and one is in capitals. Both must be installed directly in the
  // managed folder under lower-case names, without the readme.
  const std::string archive = make_zip({{"build/bin/ffmpeg", program("7.1-test", mark_)},
                                        {"build/bin/FFPROBE", program("7.1-probe", mark_)},
                                        {"build/doc/readme.txt", "read me"}});
  serve(archive, sha256_hex(archive));
  Reply reply = download();
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value["found"], true);
  EXPECT_EQ(reply.value["managed"], true);
  EXPECT_EQ(reply.value["path"], managed("ffmpeg"));
  EXPECT_EQ(reply.value["version"], "ffmpeg version 7.1-test");
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(managed())) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ffmpeg", "ffprobe"}));
  struct stat st;
  ASSERT_EQ(::stat(managed("ffprobe").c_str(), &st), 0);
  // The mask drops the file type bits. make_zip sets no permissions, so the execute bits come from
  // the installation.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(data_names(), std::vector<std::string>{"ffmpeg"});
  const auto events = caller.progress();
  ASSERT_GE(events.size(), 2u);
  // The total stays at 1 even for an archive far smaller than a mebibyte, so done can end equal to
  // total.
  EXPECT_EQ(events.front().dump(), R"({"jobId":"dl","op":"ffmpeg","current":"ffmpeg.zip","done":0,"total":1})");
  EXPECT_EQ(events.back().dump(), R"({"jobId":"dl","op":"ffmpeg","current":"","done":1,"total":1})");
  EXPECT_EQ(server.take_seen().at(0).headers.find("User-Agent")->second, "brindlemoss");
}

TEST_F(FfmpegDownload, AMismatchingDigestUnpacksAndRunsNothing) {
  // The old copy leaves its mark under another name, so running it for its version cannot be
  // mistaken for running the downloaded program.
  install_old_copy();
  const std::string archive = make_zip({{"ffmpeg", program("6.6-evil", mark_)}});
  // A digest of the right length that belongs to other bytes, so the comparison itself has to
  // refuse the archive.
  serve(archive, std::string(64, 'a'));
  const Reply reply = download();
  EXPECT_EQ(test::error_of(reply),
            "받은 압축의 SHA-256이 설정된 값과 다릅니다: " + sha256_hex(archive));
  EXPECT_FALSE(ran());
  EXPECT_EQ(data_names(), std::vector<std::string>{"ffmpeg"});
  // The version is that of the old copy, so the refused download left it in place and still able
  // to run.
  EXPECT_EQ(read_ffmpeg_status()["version"], "ffmpeg version 1.0-old");
}

TEST_F(FfmpegDownload, NoDigestNoDownload) {
  serve(make_zip({{"ffmpeg", "x"}}), "");
  const std::string error = test::error_of(download());
  EXPECT_TRUE(error.starts_with("ffmpeg 압축의 SHA-256 값이 설정되지 않아")) << error;
  // The refusal comes before any request, so nothing is transferred.
  EXPECT_TRUE(server.take_seen().empty());
}

TEST_F(FfmpegDownload, NotFoundKeepsTheOldCopy) {
  install_old_copy();
  ::setenv("BM_FFMPEG_SHA256", std::string(64, 'b').c_str(), 1);
  // No route was set up, so the server answers 404. The digest is set only to get past the check
  // that would otherwise stop the download before the request.
  const std::string error = test::error_of(download());
  EXPECT_TRUE(error.starts_with("내려받기 실패: ")) << error;
  EXPECT_NE(error.find("404"), std::string::npos) << error;
  EXPECT_EQ(data_names(), std::vector<std::string>{"ffmpeg"});
  EXPECT_EQ(read_ffmpeg_status()["managed"], true);
}

TEST_F(FfmpegDownload, ArchivesWithoutAUsableProgram) {
  // The first archive has entries that end in ffmpeg but use ".." or an absolute path, and these
  // are not taken as the program. Names ending in .exe do not count either. A lone ffprobe is
  // accepted for unpacking but leaves no ffmpeg to run, hence the different error.
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;
  } cases[] = {
      {{{"../ffmpeg", "#!/bin/sh\necho escaped\n"}, {"/ffmpeg", "x"}, {"a/../../ffmpeg", "x"}},
       "받은 압축 안에서 ffmpeg 실행 파일을 찾지 못했습니다"},
      {{{"bin/ffmpeg.exe", "MZ"}, {"bin/ffprobe.exe", "MZ"}}, "받은 압축 안에서 ffmpeg 실행 파일을 찾지 못했습니다"},
      {{{"bin/FFPROBE", "#!/bin/sh\necho 'ffprobe version 1'\n"}}, "내려받은 ffmpeg가 실행되지 않습니다"},
  };
  for (const auto& c : cases) {
    const std::string archive = make_zip(c.entries);
    serve(archive, sha256_hex(archive));
    EXPECT_EQ(test::error_of(download()), c.error);
    // There was no managed copy before, so a failed download must leave the data folder empty.
    EXPECT_TRUE(data_names().empty());
    // The folder above the data folder, where an entry with ".." could have ended up.
    EXPECT_FALSE(std::filesystem::exists(managed_ffmpeg_dir().parent_path().parent_path() / "ffmpeg"));
  }
  // The digest matches, so the failure comes from opening the archive and not from the digest
  // check.
  serve("not a zip", sha256_hex("not a zip"));
  EXPECT_TRUE(test::error_of(download()).starts_with("압축을 열 수 없습니다: "));
}

TEST_F(FfmpegDownload, CancelDuringTheTransfer) {
  install_old_copy();
  // Five mebibytes, a quarter mebibyte at a time, slowly.
  server.route(kPath, [](const httplib::Request&, httplib::Response& response) {
    // The provider runs after this handler has returned, so it shares ownership of the buffer.
    // Twenty pieces at 50 ms each make the transfer last about a second, long enough to cancel.
    auto piece = std::make_shared<std::string>(262144, 'z');
    response.set_content_provider(5 * 1048576, "application/zip",
                                  [piece](size_t, size_t, httplib::DataSink& sink) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                    return sink.write(piece->data(), piece->size());
                                  });
  });
  ::setenv("BM_FFMPEG_SHA256", std::string(64, 'c').c_str(), 1);
  Reply reply;
  // The download blocks its caller, so it gets its own thread, and reply is read only after the
  // join.
  std::thread job([&] { reply = download(); });
  // Waits up to 500 * 10 ms = 5 s for the first progress event, so that the cancel reaches a job
  // that has started.
  for (int i = 0; i < 500 && caller.progress().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  caller.cancel("dl");
  job.join();
  EXPECT_EQ(test::error_of(reply), "내려받기가 취소되었습니다");
  // The total counts mebibytes: 5 * 1048576 bytes give 5.
  EXPECT_EQ(caller.progress().front()["total"], 5);
  EXPECT_EQ(data_names(), std::vector<std::string>{"ffmpeg"});
  EXPECT_EQ(read_ffmpeg_status()["version"], "ffmpeg version 1.0-old");
}

}  // namespace
}  // namespace bm
