#pragma once
// Which working copy a folder lies in, and the git identity of one.
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace bm::vcs {

struct RepoKind {
  enum class Kind { Git, Svn } kind;
  std::filesystem::path root;  // git: as git printed it, trimmed; svn: the folder holding .svn/wc.db

  bool is_git() const { return kind == Kind::Git; }
};

inline constexpr char kNotWorkingCopy[] = "이 폴더는 git 이나 SVN 으로 관리되고 있지 않아요.";

// git first (it wins over an svn checkout around it), then the nearest
// .svn/wc.db at or above the folder.
Result<RepoKind> detect_repo(const std::string& folder);

// The nearest folder at or above `folder` holding .svn/wc.db as a file.
std::optional<std::filesystem::path> find_svn_root(const std::filesystem::path& folder);

// Stores the trimmed name and e-mail in the repository's own configuration;
// an svn working copy answers "" and changes nothing.
Result<std::string> set_identity(const std::string& folder, const std::string& name,
                                 const std::string& email);

}  // namespace bm::vcs
