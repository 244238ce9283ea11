// The remote commands against real FTP servers on 127.0.0.1: pyftpdlib
// (with scripted listings) and vsftpd.
#include <dirent.h>

#include "net_harness.h"
#include "net_server_env.h"
#include "net_transfer_cases.h"

namespace bm::net::test {
namespace {

// The base class creates the scratch folder and redirects HOME and XDG_DATA_HOME before it calls
// start_servers, and deletes the folder only after stop_servers. Both servers keep their files and
// logs below that folder, so they must be down by then.
class FtpEnvironment final : public ServerEnvironment {
 public:
  void start_servers() override {
    ftp.start(scratch, BM_FTP_SERVER_SCRIPT);
    vsftpd.start(scratch);
  }
  void stop_servers() override {
    ftp.stop_server();
    vsftpd.stop_server();
  }
  FtpServer ftp;
  VsftpdServer vsftpd;
};

// A plain pointer for the fixtures. GoogleTest owns the object once main has registered it, so
// nothing here may delete it.
FtpEnvironment* env = nullptr;

// Gives each test an empty server root, a fresh local folder and its own connection id. The server
// and the Commands object outlive the single test, so whatever a test registers or saves stays
// behind.
class Ftp : public ::testing::Test {
 protected:
  void SetUp() override {
    root = env->ftp.root;
    // Empties the folder but keeps the folder itself, because the running server was started on
    // this path. TearDown leaves the server side alone, so this is where leftovers of the previous
    // test go.
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    local = env->scratch + "/local-" + random_text(8);
    fs::create_directories(local);
    // Random, so that settings and passwords kept in the shared Commands object from an earlier
    // test are not picked up.
    id = "ftp-" + random_text(8);
    commands.register_connection(id, "ftp", env->ftp.port, env->ftp.user);
    commands.ok("net_save_password", {{"connId", id}, {"password", env->ftp.password}});
  }
  void TearDown() override { fs::remove_all(local); }

  Commands& commands = shared_commands();
  std::string root, local, id;
};

TEST_F(Ftp, ListsTestsFetchesAndEdits) {
  write_file(root + "/docs/a.txt", "alpha");
  write_file(root + "/my file.txt", "spaced");
  EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
  auto listing = commands.ok("net_list", {{"connId", id}, {"path", "\\"}});
  // names_of sorts the names, so the expected list is alphabetical whatever order the server
  // sends.
  EXPECT_EQ(names_of(listing), (std::vector<std::string>{"docs", "my file.txt"}));
  EXPECT_EQ(names_of(commands.ok("net_list", {{"connId", id}, {"path", "\\docs"}})), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(commands.ok("net_fetch", {{"connId", id}, {"remote", "\\my file.txt"}, {"destDir", local + "/f"}}),
            local + "/f/my file.txt");
  EXPECT_EQ(read_file(local + "/f/my file.txt"), "spaced");

  commands.ok("net_mkdir", {{"connId", id}, {"path", "\\made"}});
  EXPECT_TRUE(fs::is_directory(root + "/made"));
  // rfind with position 0 answers 0 only when the text starts with the given prefix. The prefix
  // ends at the reply code 550, so the server's own wording after it does not matter.
  EXPECT_EQ(commands.error("net_mkdir", {{"connId", id}, {"path", "\\no\\parent"}}).rfind("폴더를 만들 수 없습니다: 550", 0),
            0u);
  commands.ok("net_renmov", {{"connId", id},
                             {"oldPath", "\\docs\\a.txt"},
                             {"newPath", "\\made\\b.txt"},
                             {"mov", true},
                             {"overwrite", true}});
  EXPECT_EQ(read_file(root + "/made/b.txt"), "alpha");
  EXPECT_EQ(commands.error("net_renmov", {{"connId", id},
                                          {"oldPath", "\\gone"},
                                          {"newPath", "\\x"},
                                          {"mov", false},
                                          {"overwrite", false}})
                .rfind("이름 변경/이동 실패: 550", 0),
            0u);
  write_file(root + "/d/x", "x");
  write_file(root + "/d/s/y", "y");
  // Five entries disappear (b.txt, x, y, s and d) but the expected answer is 4, so the count is
  // not simply the number of entries removed.
  EXPECT_EQ(commands.ok("net_delete", {{"connId", id},
                                       {"items", {{{"path", "\\made\\b.txt"}, {"isDir", false}},
                                                  {{"path", "\\d"}, {"isDir", true}}}}}),
            4);
  EXPECT_FALSE(fs::exists(root + "/d"));
}

TEST_F(Ftp, LoginsAndRefusedPaths) {
  // The upper-case protocol must work too. No password is saved for this id, so the login has to
  // succeed through the "anonymous" type alone.
  commands.register_connection("anon-" + id, "FTP", env->ftp.port, "ignored", "anonymous");
  EXPECT_TRUE(commands.ok("net_test", {{"connId", "anon-" + id}}).is_null());

  commands.ok("net_save_password", {{"connId", id}, {"password", "wrong"}});
  EXPECT_EQ(commands.error("net_test", {{"connId", id}}).rfind("로그인 실패: 530", 0), 0u);

  // free_port closes its socket before it answers, so nothing should be listening there. The
  // expected prefix stops before the port, which differs between runs.
  commands.register_connection(id, "ftp", free_port(), "u");
  EXPECT_EQ(commands.error("net_list", {{"connId", id}, {"path", "\\"}}).rfind("접속할 수 없습니다 (127.0.0.1:", 0), 0u);

  // Restores the working port and password. Otherwise the commands below could fail on connecting
  // or logging in instead of on the path.
  commands.register_connection(id, "ftp", env->ftp.port, env->ftp.user);
  commands.ok("net_save_password", {{"connId", id}, {"password", env->ftp.password}});
  // FTP ends a command at a line break, so the first path, sent as it is, would add a DELE command
  // of its own.
  for (const char* bad : {"\\a\r\nDELE x", "\\a\nb"}) {
    EXPECT_NE(commands.error("net_mkdir", {{"connId", id}, {"path", bad}}).find("CR, LF"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(root));
}

// Listings of other servers: Windows folder lines, machine-listing facts, a
// hostile "../x" and a name holding '/'. Downloads write only what stays
// inside the target folder.
TEST_F(Ftp, OtherListingFormatsAndHostileNames) {
  // The scripted server sends this text as the listing of /odd, so the names in it need not match
  // what is on disk.
  write_file(root + "/odd/.listing",
             "01-05-24  09:00AM                    5 dos.txt\r\n"
             "12-31-99  11:59PM       <DIR>          olddir\r\n"
             "type=file;size=4;modify=20240105090000; mlsd.bin\r\n"
             "-rw-r--r-- 1 u g 3 Jan  1  2020 ../x\r\n"
             "-rw-r--r-- 1 u g 3 Jan  1  2020 a/b\r\n"
             "total 5\r\n");
  write_file(root + "/odd/dos.txt", "dos!!");
  write_file(root + "/odd/mlsd.bin", "mlsd");
  // This is the file that "../x" leads to from /odd. Because it exists, a missing local copy shows
  // that the name was refused, not that the file could not be found.
  write_file(root + "/x", "outside");
  fs::create_directories(root + "/odd/olddir");
  auto listing = commands.ok("net_list", {{"connId", id}, {"path", "\\odd"}});
  EXPECT_EQ(names_of(listing), (std::vector<std::string>{"../x", "a/b", "dos.txt", "mlsd.bin", "olddir"}));
  for (const auto& e : listing) {
    if (e.at("name") == "dos.txt") EXPECT_EQ(e.at("modified"), 1704445200000);
    if (e.at("name") == "olddir") EXPECT_TRUE(e.at("isDir").get<bool>());
    if (e.at("name") == "mlsd.bin") EXPECT_EQ(e.at("size"), 4);
  }

  // The answer 2 counts dos.txt and mlsd.bin. The folder olddir does not count, and the two
  // hostile names are skipped without failing the job.
  EXPECT_EQ(commands.ok("net_download", {{"jobId", "odd"},
                                         {"connId", id},
                                         {"items", {{{"path", "\\odd"}, {"isDir", true}}}},
                                         {"destDir", local + "/in"},
                                         {"mov", false}}),
            2);
  EXPECT_EQ(read_file(local + "/in/odd/dos.txt"), "dos!!");
  EXPECT_EQ(read_file(local + "/in/odd/mlsd.bin"), "mlsd");
  // "../x" joined to in/odd would land in in/x. The next checks cover one level higher and the
  // folder that "a/b" would need.
  EXPECT_FALSE(fs::exists(local + "/in/x"));
  EXPECT_FALSE(fs::exists(local + "/x"));
  EXPECT_FALSE(fs::exists(local + "/in/odd/a"));
}

TEST_F(Ftp, FailedDownloadLeavesNoPartialFile) {
  write_file(root + "/big.broken", bytes_of(400'000, 'z'));
  EXPECT_EQ(commands.error("net_download", {{"jobId", "broken"},
                                            {"connId", id},
                                            {"items", {{{"path", "\\big.broken"}, {"isDir", false}}}},
                                            {"destDir", local + "/d"},
                                            {"mov", true}})
                .rfind("'big.broken' 다운로드 실패: ", 0),
            0u);
  // is_empty throws for a missing path, so this also requires that the target folder was created.
  // With "mov" set, the source must survive the failed transfer, which the next line checks.
  EXPECT_TRUE(fs::is_empty(local + "/d"));
  EXPECT_TRUE(fs::exists(root + "/big.broken"));
  EXPECT_EQ(commands.error("net_fetch", {{"connId", id}, {"remote", "\\big.broken"}, {"destDir", local + "/f"}})
                .rfind("가져오기 실패: ", 0),
            0u);
  EXPECT_TRUE(fs::is_empty(local + "/f"));
  // The part after the last backslash is "a/b", which is no single file name. The refusal must
  // come before the target folder is created.
  EXPECT_NE(commands.error("net_fetch", {{"connId", id}, {"remote", "\\dir\\a/b"}, {"destDir", local + "/never"}}),
            "");
  EXPECT_FALSE(fs::exists(local + "/never"));
}

TEST_F(Ftp, PasswordNeverInAnArgumentVectorOrOnOutput) {
  std::string output = captured_output(env->scratch + "/out-ftp", [&] {
    EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
    // The wrong password contains the right one, so the one search at the end finds either of them
    // in the output.
    commands.ok("net_save_password", {{"connId", id}, {"password", env->ftp.password + "x"}});
    commands.error("net_test", {{"connId", id}});
    // Looks at the processes alive at this moment, including the Python server, which got its
    // password on standard input.
    EXPECT_FALSE(in_any_argv(env->ftp.password));
  });
  EXPECT_EQ(output.find(env->ftp.password), std::string::npos);
}

TEST_F(Ftp, UploadsAndDownloadsNestedFoldersWithProgressAndMoves) {
  // This test and the next three only pass the fixture's state to a shared case. The values go by
  // position, and root and local are both strings, so swapping them would go unnoticed by the
  // compiler.
  TransferScene scene{commands, id, root, local};
  upload_then_download_nested_folders(scene);
}

TEST_F(Ftp, UploadMoveKeepsWhatLinksLeadTo) {
  TransferScene scene{commands, id, root, local};
  upload_move_keeps_what_links_lead_to(scene);
}

TEST_F(Ftp, UploadIntoAMissingServerFolderNamesTheFile) {
  TransferScene scene{commands, id, root, local};
  upload_into_missing_folder_names_the_file(scene);
}

TEST_F(Ftp, CancelledDownloadLeavesNothingPartial) {
  TransferScene scene{commands, id, root, local};
  cancelled_download_leaves_nothing_partial(scene);
}

TEST_F(Ftp, VsftpdAnonymousUploadListDownloadDelete) {
  std::string vid = "vsftpd-" + random_text(6);
  // Anonymous users may write only below pub, so the remote root is "/pub" and the path "\\" in
  // the commands below means that folder.
  commands.register_connection(vid, "ftp", env->vsftpd.port, "", "anonymous", nullptr, "/pub");
  write_file(local + "/tree/a.txt", "a");
  write_file(local + "/tree/in/b.bin", bytes_of(100'000, 'b'));
  EXPECT_EQ(commands.ok("net_upload", {{"jobId", "v-up"},
                                       {"connId", vid},
                                       {"sources", {local + "/tree"}},
                                       {"destDir", "\\"},
                                       {"mov", false}}),
            2);
  // Reads the server's folder on disk, so the upload is proven without relying on net_list or
  // net_download.
  EXPECT_EQ(read_file(env->vsftpd.pub() + "/tree/in/b.bin"), bytes_of(100'000, 'b'));
  EXPECT_EQ(names_of(commands.ok("net_list", {{"connId", vid}, {"path", "\\tree"}})),
            (std::vector<std::string>{"a.txt", "in"}));
  EXPECT_EQ(commands.ok("net_download", {{"jobId", "v-down"},
                                         {"connId", vid},
                                         {"items", {{{"path", "\\tree"}, {"isDir", true}}}},
                                         {"destDir", local + "/back"},
                                         {"mov", false}}),
            2);
  EXPECT_EQ(read_file(local + "/back/tree/in/b.bin"), bytes_of(100'000, 'b'));
  // Also cleans up, since SetUp empties only the other server's root.
  EXPECT_EQ(commands.ok("net_delete", {{"connId", vid}, {"items", {{{"path", "\\tree"}, {"isDir", true}}}}}), 3);
  EXPECT_FALSE(fs::exists(env->vsftpd.pub() + "/tree"));
}

}  // namespace
}  // namespace bm::net::test

// The program needs its own main to register the environment. The pointer must be set before
// RUN_ALL_TESTS, which starts the servers and then runs fixtures that read it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bm::net::test::env = new bm::net::test::FtpEnvironment();
  ::testing::AddGlobalTestEnvironment(bm::net::test::env);
  return RUN_ALL_TESTS();
}
