/*
 * Checks the pure helpers behind the remote commands: turning front-end paths into server paths,
 * joining child names, reading connection settings from JSON and cutting the last name from a
 * path. One test also uses the process-wide registry of settings. No server is needed.
 */
#include <gtest/gtest.h>

#include "net/net_registry.h"
#include "net/net_remote_fs.h"

namespace bm::net {
namespace {

// Backslashes become slashes, and a blank root counts as none. Without a root the result stays
// relative, with "." for an empty path. For example, " /srv " and "\\\\a\\b" give "/srv/a/b": the
// root is trimmed and the doubled separator collapses.
TEST(RemotePaths, FrontEndPathsBecomeServerPathsBelowTheRoot) {
  struct Case {
    std::optional<std::string> root;
    std::string path;
    std::string server;
  };
  const Case cases[] = {
      {"/home/u/", "\\docs\\a.txt", "/home/u/docs/a.txt"},
      {"/", "\\x", "/x"},
      {std::nullopt, "\\docs", "docs"},
      {std::nullopt, "", "."},
      {std::nullopt, "\\", "."},
      {"/", "", "/"},
      {"   ", "\\a", "a"},
      {"/srv//", "", "/srv"},
      {" /srv ", "\\\\a\\b", "/srv/a/b"},
      {std::nullopt, "/abs/x", "/abs/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_remote_path(c.root, c.path), c.server) << c.root.value_or("(none)") << " + " << c.path;
  }
}

TEST(RemotePaths, ChildPaths) {
  EXPECT_EQ(remote_child_path(".", "a.txt"), "a.txt");
  EXPECT_EQ(remote_child_path("/", "a"), "/a");
  EXPECT_EQ(remote_child_path("/srv//", "a"), "/srv/a");
  // Only a bare "." is dropped; "./" loses its trailing slash and stays as a prefix.
  EXPECT_EQ(remote_child_path("./", "a"), "./a");
}

TEST(NetConfigRecord, ProtocolChoiceAndOptionalFields) {
  auto config = net_config_from_json({{"id", "c"},
                                      {"protocol", "Ftp"},
                                      {"host", "h"},
                                      {"port", 21},
                                      {"username", "u"},
                                      {"authType", "password"},
                                      {"keyPath", nullptr},
                                      {"remoteRoot", "/r"}});
  EXPECT_TRUE(is_ftp(config));
  EXPECT_FALSE(config.key_path.has_value());
  EXPECT_EQ(config.remote_root, "/r");
  // "ftps" and "ft" show that the whole word must match, not just a prefix.
  for (const char* protocol : {"sftp", "ftps", "", "ft"}) {
    config.protocol = protocol;
    EXPECT_FALSE(is_ftp(config)) << protocol;
  }
  config.protocol = "FTP";
  EXPECT_TRUE(is_ftp(config));
}

TEST(NetConfigRecord, RegisteringAgainReplacesTheSettings) {
  NetConfig config{"twice", "ftp", "first", 21, "u", "password", std::nullopt, std::nullopt};
  register_net_config(config);
  config.host = "second";
  register_net_config(config);
  EXPECT_EQ(lookup_net_config("twice").value().host, "second");
  // Ids are case-sensitive, unlike the protocol name.
  EXPECT_EQ(lookup_net_config("Twice").message(), kNotRegistered);
}

TEST(WfxItems, LastNameAfterTheBackslash) {
  EXPECT_EQ(last_backslash_name("\\dir\\a.txt"), "a.txt");
  EXPECT_EQ(last_backslash_name("plain"), "plain");
  EXPECT_EQ(last_backslash_name("\\dir\\"), "");
}

}  // namespace
}  // namespace bm::net
